#pragma once
// Small helpers that the document/view sources share (DocView.cpp, DocTemplates.cpp); included
// only by those.

#include "platform/base/CString.h"
#include "platform/base/CodePage.h"
#include "platform/base/Collections.h"
#include "platform/wnd/Menu.h"

inline CString FileNameOf(const CString& path) {
    int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

inline CString FrameworkText(UINT id, const char* fallbackUtf8) {
    CString text;
    if (!AfxLoadString(id, text)) {
        text = GbkFromUtf8(fallbackUtf8);
    }
    return text;
}

template <class List, class T> POSITION FindInList(const List& list, T value) {
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION at = pos;
        if (list.GetNext(pos) == value) {
            return at;
        }
    }
    return nullptr;
}
