#include "app/shell/CommandLine.h"
#include "app/shell/velmoraApp.h"

// The one application object, made before main() as the framework expects.
CvelmoraApp AppObject;

int main(int argc, char** argv) {
    // An export or print job runs without a window; any other start shows the program.
    const int job = RunCommandLine(argc, argv);
    if (job >= 0) {
        return job;
    }
    return AfxWinMain(argc, argv);
}
