#pragma once
// The program's place in the file system, the file finder and opening a document or address
// through the desktop.
//
// Linux differences: paths use "/" and keep their case; opening goes through the desktop
// (QDesktopServices), never through a shell command line; a missing file is reported, as the
// shell does.

#include "platform/base/CString.h"
#include "platform/base/Types.h"

#include <functional>
#include <memory>
#include <string>

// The full path of the running program (module null) into buffer; returns the length copied,
// 0 on failure. The path comes from /proc/self/exe unless a test set another.
DWORD GetModuleFileName(HINSTANCE module, LPTSTR buffer, DWORD size);
void AfxSetModuleFileNameForTest(LPCTSTR path);

BOOL CreateDirectory(LPCTSTR path, void* security = nullptr);
BOOL DeleteFile(LPCTSTR path);
// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL; INVALID_FILE_ATTRIBUTES when missing.
DWORD GetFileAttributes(LPCTSTR path);
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Searches one folder for names matching a pattern with "*" and "?" (case kept).
class CFileFind {
public:
    CFileFind();
    ~CFileFind();
    BOOL FindFile(LPCTSTR pattern = nullptr);
    BOOL FindNextFile();
    void Close();
    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetFileTitle() const;
    BOOL IsDirectory() const;
    BOOL IsDots() const;
    BOOL IsReadOnly() const;
    ULONGLONG GetLength() const;

private:
    struct State;
    std::string NativeFilePath() const;
    std::unique_ptr<State> state_;
};

// Opens a file or web address with the desktop's handler. The verb is "open"; the result is
// greater than 32 on success, as the shell's.
HINSTANCE ShellExecute(void* hwnd, LPCTSTR verb, LPCTSTR file, LPCTSTR parameters, LPCTSTR directory,
                       int show);
using ShellOpenHook = std::function<bool(const CString& target)>;
void AfxSetShellOpenHook(ShellOpenHook hook);
