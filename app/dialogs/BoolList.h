#pragma once
// The owner-drawn check list of the attached-drawing dialog: a list box with multiple selection in
// which a selected item is a ticked one, drawn as a tick or an empty box before its text.

#include "platform/wnd/Controls.h"

enum : UINT { IDI_CHECK_EMPTY = 190, IDI_CHECK_TICKED = 191 };

class CBoolList : public CListBox {
public:
    CBoolList();
    ~CBoolList() override;
    CBoolList(const CBoolList&) = delete;
    CBoolList& operator=(const CBoolList&) = delete;

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

    HICON TickIcon = nullptr;
    HICON EmptyIcon = nullptr;
    int IconWidth = 19;
    int IconHeight = 19;
    CString TextBuffer;

protected:
    void PreSubclassWindow() override;
};

// The two 19 x 19 icons of the list: an empty check box and a ticked one.
void RegisterCheckIcons();
