#pragma once
// The command line without a window: a drawing exported as a picture or printed to a PDF, for a
// person with a folder of drawings and a shell loop, xargs -P or a job scheduler. The job runs on
// the offscreen window system, opens the drawing as the File Open command does and writes through
// the same save and print code as the menu commands; it writes nothing but its output, and that
// through the safe save. Exit status 0 on success, 1 for a file that cannot be read or written,
// 2 for bad arguments, with one line on standard error for either failure.

// The exit status of the job the arguments ask for; -1 when they ask for none, and the program
// starts with its window as usual.
int RunCommandLine(int argc, char** argv);

enum CommandLineStatus { CommandLineDone = 0, CommandLineFileFailed = 1, CommandLineBadArguments = 2 };
