#pragma once
// The owner-drawn picture button of the one-of-N choices (part library, ray/circle figures): a
// recorded picture over a one-line caption. The choice lives in the owning dialog, reached through
// SharedIndex and SharedButton; a hover frame shows while the pointer is over the button.

#include "platform/wnd/Controls.h"

class CZpPictBtn : public CButton {
public:
    CZpPictBtn();
    ~CZpPictBtn() override;

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnDestroy() override;

    UINT Hovering = 0;
    CFont* CaptionFont = nullptr;
    CZpPictBtn** SharedButton = nullptr;
    CWnd* OkButton = nullptr;
    CWnd* DeleteButton = nullptr;
    CWnd* MoveButton = nullptr;
    int* SharedIndex = nullptr;
    BYTE LibraryMode = 0;
    int ItemIndex = -1;
    CString Caption;
    CString PartPath;
    HENHMETAFILE Picture = nullptr;
    RECT FrameRect{};
    RECT PictureBounds{};

private:
    // Chooses this button's item, or clears the choice when it is the chosen one.
    void Choose();
    RECT pictureArea_{};
    RECT itemRect_{};
    UINT availableWidth_ = 0;
    UINT availableHeight_ = 0;
    UINT fittedWidth_ = 0;
    UINT fittedHeight_ = 0;
    float scaleX_ = 1;
    float scaleY_ = 1;
};
