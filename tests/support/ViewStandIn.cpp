#include "support/ViewStandIn.h"

#include "Delvane.h"
#include "platform/wnd/Menu.h"
#include "support/EditFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr int SurfaceWidth = 400;
constexpr int SurfaceHeight = 300;
constexpr UINT KeyShift = 16;
constexpr UINT KeyControl = 17;

uint32_t KeyBit(UINT key) {
    return key == KeyShift ? uint32_t(AxisLockKeepX) : key == KeyControl ? uint32_t(AxisLockKeepY) : 0u;
}
} // namespace

ViewStandIn::ViewStandIn(StreamBuilder builder)
    : head_(std::make_unique<DrawingSetBlock>(builder.Head())), store_(builder.File()),
      surface_(std::make_unique<FeedbackSurface>(SurfaceWidth, SurfaceHeight)) {
    // As the view builds its record: the current font, the series of the current drawing.
    std::strcpy(state_.font.face, "Song");
    state_.font.size = 9;
    PointToolStateAt(state_, *head_, head_->currentDrawing);
}

ViewStandIn::~ViewStandIn() = default;

void ViewStandIn::Repaint() {
    ++repaints_;
    CDC* dc = surface_->Dc();
    const ViewMapping& v = view_;
    zp7118(lastPoint_[0], lastPoint_[1], v.originX, v.originY, v.zoom, v.tenthsMmPerPixelX,
           v.tenthsMmPerPixelY, dc, store_.get(), &state_);
    surface_ = std::make_unique<FeedbackSurface>(SurfaceWidth, SurfaceHeight);
    zp7118(lastPoint_[0], lastPoint_[1], v.originX, v.originY, v.zoom, v.tenthsMmPerPixelX,
           v.tenthsMmPerPixelY, surface_->Dc(), store_.get(), &state_);
}

void ViewStandIn::AfterEvent(const char* event, int result) {
    lastResult_ = result;
    if (result == 1) {
        Repaint();
    }
    if (menuTookBand_) {
        return;
    }
    // A redraw erases what is shown exactly when the screen holds what the record describes.
    const std::vector<uint32_t> before = surface_->Snapshot();
    const ViewMapping& v = view_;
    zp7118(lastPoint_[0], lastPoint_[1], v.originX, v.originY, v.zoom, v.tenthsMmPerPixelX,
           v.tenthsMmPerPixelY, surface_->Dc(), store_.get(), &state_);
    if (!surface_->IsBlank()) {
        faults_.push_back(std::string(event) + ": left " + surface_->InkedList(12));
    }
    zp7118(lastPoint_[0], lastPoint_[1], v.originX, v.originY, v.zoom, v.tenthsMmPerPixelX,
           v.tenthsMmPerPixelY, surface_->Dc(), store_.get(), &state_);
    if (surface_->Snapshot() != before) {
        faults_.push_back(std::string(event) + ": the redraw changed the record");
    }
}

void ViewStandIn::FinishToolAction() {
    ToolState& s = state_;
    if (s.actionPhase == PhaseComplete) {
        if (s.armedTool == 0 && s.toolCode == ToolMirrorFirstTaken) {
            s.deleteSources = deleteSourcesAnswer ? 1 : 0;
        }
        SeriesRecord* series = s.armedTool == ElementNumberedPoint ? s.pointSeries
                               : s.armedTool == ElementAnnotation  ? s.annotationSeries
                                                                   : nullptr;
        if (series) {
            std::memset(series->labelTemplate, 0, sizeof(series->labelTemplate));
            std::memcpy(series->labelTemplate, seriesLabel.data(), std::min<size_t>(seriesLabel.size(), 99));
            series->nextDisplayNumber = seriesNumber;
            ++seriesNumber;
            s.blockChanged = 1;
        }
    }
    zp7105(store_.get(), &journal_, view_.tenthsMmPerPixelY, surface_->Dc(), &s);
}

void ViewStandIn::Move(float x, float y, uint32_t flags) {
    cursor_ = {x, y};
    state_.snapOn = snapToggle ? 1 : 0;
    state_.toolCode = ToolCodeOf(state_);
    const ViewMapping& v = view_;
    if (state_.toolCode != ToolIdle) {
        LockToAxis(state_, x, y, flags);
    }
    const uint8_t before = state_.toolCode;
    zp7110(flags, x, y, lastPoint_[0], lastPoint_[1], v.originX, v.originY, v.zoom, v.tenthsMmPerPixelX,
           v.tenthsMmPerPixelY, store_.get(), surface_->Dc(), &state_);
    const uint8_t code = state_.toolCode;
    if (before != ToolIdle &&
        (code == ToolConstructing || code == ToolMoveBaseTaken || code == ToolRotateCentreTaken ||
         code == ToolMirrorFirstTaken || code == ToolWindowSelecting || code == ToolPressedOnSelection ||
         code == ToolDragging)) {
        lastPoint_[0] = x;
        lastPoint_[1] = y;
    }
    AfterEvent("move", 0);
}

void ViewStandIn::Press(float x, float y, uint32_t flags) {
    flags |= 1;
    state_.toolCode = ToolCodeOf(state_);
    LockToAxis(state_, x, y, flags);
    const ViewMapping& v = view_;
    int result = zp7111(flags, x, y, lastPoint_, v.originX, v.originY, v.zoom, v.tenthsMmPerPixelX,
                        v.tenthsMmPerPixelY, store_.get(), &journal_, surface_->Dc(), &state_);
    if (state_.armedTool == ElementText && state_.actionPhase == PhaseRunning) {
        if (textAnswer && !textAnswer->empty()) {
            state_.text = CString(textAnswer->data(), static_cast<int>(textAnswer->size()));
            state_.actionPhase = PhaseComplete;
        } else {
            state_.actionPhase = PhaseCancelled;
        }
        state_.stepCount = 1;
        if (state_.actionPhase == PhaseComplete) {
            result = 1;
        }
    }
    if (state_.actionPhase == PhaseComplete || state_.actionPhase == PhaseCancelled) {
        FinishToolAction();
    }
    AfterEvent("press", result);
}

void ViewStandIn::Release(uint32_t flags) {
    const ViewMapping& v = view_;
    const int result =
        zp7112(flags, lastPoint_[0], lastPoint_[1], v.originX, v.originY, v.zoom, v.tenthsMmPerPixelX,
               v.tenthsMmPerPixelY, store_.get(), &journal_, surface_->Dc(), &state_);
    if (state_.actionPhase == PhaseComplete || state_.actionPhase == PhaseCancelled) {
        FinishToolAction();
    }
    state_.toolCode = ToolCodeOf(state_);
    AfterEvent("release", result);
}

int ViewStandIn::RightClick(float x, float y) {
    state_.toolCode = ToolCodeOf(state_);
    menu_ = std::make_unique<CMenu>();
    menu_->CreatePopupMenu();
    const ViewMapping& v = view_;
    const int result = zp7120(2, x, y, v.originX, v.originY, v.zoom, v.tenthsMmPerPixelX, v.tenthsMmPerPixelY,
                              surface_->Dc(), menu_.get(), store_.get(), &clipboard_, &state_);
    if (result != 0) {
        state_.snapKind = 0;
        state_.snapStatus = 0;
    }
    // The line and annotation line take their band off while the menu is open.
    menuTookBand_ = state_.actionPhase != PhaseNone &&
                    (state_.armedTool == ElementLine || state_.armedTool == ElementAnnotation);
    AfterEvent("right click", 0);
    lastResult_ = result;
    return result;
}

void ViewStandIn::ActionCommand(UINT id) {
    const ViewMapping& v = view_;
    const int result =
        zp7121(id, lastPoint_[0], lastPoint_[1], v.originX, v.originY, v.zoom, v.tenthsMmPerPixelX,
               v.tenthsMmPerPixelY, surface_->Dc(), store_.get(), &journal_, &state_);
    if (state_.actionPhase == PhaseComplete || state_.actionPhase == PhaseCancelled) {
        FinishToolAction();
    }
    menuTookBand_ = false;
    AfterEvent("action command", result);
}

bool ViewStandIn::CommitPendingAction() {
    state_.toolCode = ToolCodeOf(state_);
    const uint32_t pending = zp7125(&state_);
    if (pending == 0) {
        return false;
    }
    const bool asked = pending == 2;
    ActionCommand(asked && savePendingAnswer ? CommandOk : CommandCancel);
    return asked;
}

void ViewStandIn::Command(UINT id) {
    if (id == CommandOk || id == CommandCancel || id == CommandBackToAction) {
        if (id == CommandOk && state_.actionPhase == PhaseNone && state_.armedTool != 0) {
            state_.lastTool = state_.armedTool;
            state_.armedTool = 0;
            menuTookBand_ = false;
            AfterEvent("end", 0);
            return;
        }
        ActionCommand(id);
        return;
    }
    menuTookBand_ = false;
    if (IsElementKind(id)) {
        // The repeat entry of the context menu.
        const int result = zp7126(CommandClearSelection, store_.get(), &clipboard_, &journal_,
                                  view_.tenthsMmPerPixelX, view_.tenthsMmPerPixelY, surface_->Dc(), &state_);
        state_.armedTool = id;
        state_.lastTool = 0;
        AfterEvent("repeat tool", result != 0 ? 1 : 0);
        return;
    }
    if (id == CommandMoveByPoints || id == CommandRotateAboutPoint || id == CommandMirrorInLine) {
        ToggleTransform(id);
        return;
    }
    CommitPendingAction();
    const int result = zp7126(id, store_.get(), &clipboard_, &journal_, view_.tenthsMmPerPixelX,
                              view_.tenthsMmPerPixelY, surface_->Dc(), &state_);
    AfterEvent("command", result != 0 ? 1 : 0);
    lastResult_ = result;
}

void ViewStandIn::SelectTool(uint32_t tool) {
    if (tool == state_.armedTool) {
        return;
    }
    CommitPendingAction();
    const int result = zp7126(CommandClearSelection, store_.get(), &clipboard_, &journal_,
                              view_.tenthsMmPerPixelX, view_.tenthsMmPerPixelY, surface_->Dc(), &state_);
    state_.armedTool = tool;
    AfterEvent("select tool", result != 0 ? 1 : 0);
}

void ViewStandIn::ToggleTransform(uint32_t command) {
    CommitPendingAction();
    state_.transformCommand = state_.transformCommand == command ? 0 : command;
    AfterEvent("transform command", 0);
}

uint32_t ViewStandIn::Pending() {
    state_.toolCode = ToolCodeOf(state_);
    return zp7125(&state_);
}

void ViewStandIn::KeyDown(UINT key) {
    const uint32_t bit = KeyBit(key);
    if (bit == 0 || (state_.mouseFlags & bit) != 0) {
        return;
    }
    const ViewMapping& v = view_;
    if (state_.toolCode == ToolConstructing && state_.actionPhase != PhaseNone) {
        zp7122(1, key, lastPoint_, cursor_.x, cursor_.y, v.originX, v.originY, v.zoom, v.tenthsMmPerPixelX,
               v.tenthsMmPerPixelY, surface_->Dc(), &state_);
    } else if ((state_.toolCode == ToolPressedOnSelection || state_.toolCode == ToolDragging) &&
               state_.actionPhase != PhaseNone) {
        zp7123(1, key, store_.get(), lastPoint_, cursor_.x, cursor_.y, v.originX, v.originY, v.zoom,
               v.tenthsMmPerPixelX, v.tenthsMmPerPixelY, surface_->Dc(), &state_);
    }
    AfterEvent("key down", 0);
}

void ViewStandIn::KeyUp(UINT key) {
    const uint32_t bit = KeyBit(key);
    if (bit == 0 || (state_.mouseFlags & bit) == 0) {
        return;
    }
    const ViewMapping& v = view_;
    if (state_.toolCode == ToolConstructing && state_.actionPhase != PhaseNone) {
        zp7122(0, key, lastPoint_, cursor_.x, cursor_.y, v.originX, v.originY, v.zoom, v.tenthsMmPerPixelX,
               v.tenthsMmPerPixelY, surface_->Dc(), &state_);
    } else if ((state_.toolCode == ToolPressedOnSelection || state_.toolCode == ToolDragging) &&
               state_.actionPhase != PhaseNone) {
        zp7123(0, key, store_.get(), lastPoint_, cursor_.x, cursor_.y, v.originX, v.originY, v.zoom,
               v.tenthsMmPerPixelX, v.tenthsMmPerPixelY, surface_->Dc(), &state_);
    }
    AfterEvent("key up", 0);
}

std::vector<Bytes> ViewStandIn::RecordsFrom(size_t offset) {
    return SplitRecords(ContentOf(*store_), offset);
}
