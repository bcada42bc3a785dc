// The program's folder, CFileFind over a folder listed by name, and opening a file or address
// through the desktop, with the test hook that answers it. Relies on QDesktopServices.
#include "platform/wnd/Shell.h"

#include "platform/base/CodePage.h"

#include "platform/wnd/Dialogs.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/WinApp.h"

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {
CString& ModulePathOverride() {
    static CString path;
    return path;
}

ShellOpenHook& TheShellOpenHook() {
    static ShellOpenHook hook;
    return hook;
}
} // namespace

void AfxSetModuleFileNameForTest(LPCTSTR path) {
    ModulePathOverride() = path ? path : "";
}

DWORD GetModuleFileName(HINSTANCE, LPTSTR buffer, DWORD size) {
    if (!buffer || size == 0) {
        return 0;
    }
    std::string path;
    if (!ModulePathOverride().IsEmpty()) {
        path = std::string(ModulePathOverride().View());
    } else {
        char link[4096];
        ssize_t n = readlink("/proc/self/exe", link, sizeof link - 1);
        if (n <= 0) {
            return 0;
        }
        path = std::string(GbkPathFromNative(std::string_view(link, static_cast<size_t>(n))).View());
    }
    // As on Windows: a path that does not fit is cut, still ends in a zero byte, and the result is
    // the buffer's size, so that a caller can tell and try a larger one.
    size_t copied = std::min<size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), copied);
    buffer[copied] = '\0';
    return path.size() >= size ? size : static_cast<DWORD>(copied);
}

BOOL CreateDirectory(LPCTSTR path, void*) {
    return path && mkdir(NativePathFromGbk(path).c_str(), 0777) == 0;
}

BOOL DeleteFile(LPCTSTR path) {
    struct stat st {};
    const std::string native = NativePathFromGbk(path);
    if (!path || lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return FALSE;
    }
    return unlink(native.c_str()) == 0;
}

DWORD GetFileAttributes(LPCTSTR path) {
    struct stat st {};
    const std::string native = NativePathFromGbk(path);
    if (!path || stat(native.c_str(), &st) != 0) {
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // A file nobody may write is read-only for every user, root included, as the attribute is on
    // Windows.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(native.c_str(), W_OK) != 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    return attributes;
}

struct CFileFind::State {
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
    std::string current;
    struct stat st {};
};

CFileFind::CFileFind() = default;
CFileFind::~CFileFind() = default;

BOOL CFileFind::FindFile(LPCTSTR pattern) {
    Close();
    std::string full = pattern ? NativePathFromGbk(pattern) : "*";
    size_t slash = full.rfind('/');
    std::string folder = slash == std::string::npos ? "." : full.substr(0, slash == 0 ? 1 : slash);
    std::string mask = slash == std::string::npos ? full : full.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return FALSE;
    }
    auto state = std::make_unique<State>();
    state->folder = folder;
    while (dirent* entry = readdir(dir)) {
        // "*.*" matches names without a dot too, as on Windows.
        bool match = mask == "*.*" || fnmatch(mask.c_str(), entry->d_name, 0) == 0;
        if (match) {
            state->names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    if (state->names.empty()) {
        return FALSE;
    }
    // readdir's order depends on the file system and its history; the program lists parts and
    // drawings in the order found, which users know as the name order, case ignored.
    std::sort(state->names.begin(), state->names.end(), [](const std::string& a, const std::string& b) {
        const auto folded = [](unsigned char c) { return c < 0x80 ? std::tolower(c) : c; };
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [&](char x, char y) { return folded(x) < folded(y); });
    });
    state_ = std::move(state);
    return TRUE;
}

BOOL CFileFind::FindNextFile() {
    if (!state_ || state_->next >= state_->names.size()) {
        return FALSE;
    }
    state_->current = state_->names[state_->next++];
    if (lstat(NativeFilePath().c_str(), &state_->st) != 0) {
        state_->st = {};
    }
    return state_->next < state_->names.size();
}

void CFileFind::Close() {
    state_.reset();
}

CString CFileFind::GetFileName() const {
    return state_ ? GbkPathFromNative(state_->current) : CString();
}

CString CFileFind::GetFilePath() const {
    if (!state_) {
        return CString();
    }
    return GbkPathFromNative(NativeFilePath());
}

std::string CFileFind::NativeFilePath() const {
    return state_->folder == "/" ? "/" + state_->current : state_->folder + "/" + state_->current;
}

CString CFileFind::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

BOOL CFileFind::IsDirectory() const {
    return state_ && S_ISDIR(state_->st.st_mode);
}

BOOL CFileFind::IsDots() const {
    return state_ && (state_->current == "." || state_->current == "..");
}

BOOL CFileFind::IsReadOnly() const {
    return state_ && access(NativeFilePath().c_str(), W_OK) != 0;
}

ULONGLONG CFileFind::GetLength() const {
    return state_ ? static_cast<ULONGLONG>(state_->st.st_size) : 0;
}

void AfxSetShellOpenHook(ShellOpenHook hook) {
    TheShellOpenHook() = std::move(hook);
}

HINSTANCE ShellExecute(void*, LPCTSTR, LPCTSTR file, LPCTSTR, LPCTSTR, int) {
    CString target(file ? file : "");
    const bool address = target.Find("://") >= 0 || target.Left(7) == "mailto:";
    if (!address && GetFileAttributes(target) == INVALID_FILE_ATTRIBUTES) {
        // The shell tells the user itself when the file to open is missing.
        CString text;
        text.Format(GbkFromUtf8("找不到文件“%s”。").GetString(), target.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(2));
    }
    bool opened = false;
    if (TheShellOpenHook()) {
        opened = TheShellOpenHook()(target);
    } else {
        AfxWinInit();
        QString text = ToQt(target);
        // An address with a scheme opens as a URL; anything else is a local file.
        QUrl url = address ? QUrl(text) : QUrl::fromLocalFile(text);
        opened = url.isValid() && QDesktopServices::openUrl(url);
    }
    // The shell's convention: a value above 32 reports success, 2 a file that was not found.
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(opened ? 42 : 2));
}
