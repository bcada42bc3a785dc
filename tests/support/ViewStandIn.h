#pragma once
// Plays mouse, key and menu events into the engine the way the view does: it derives the tool
// code before each event, locks the point to an axis while an action runs, keeps its lastPoint,
// hands the engine a feedback DC, commits every action that reaches phase 2 or 3, and on a result
// of 1 repaints (feedback erased, background painted, feedback drawn again). Points are given in
// document units: the view's conversion from client pixels is not part of what is tested.
//
// After every event it checks the rule the feedback keeps: what is on the screen is exactly what a
// redraw of the record draws, so a redraw on the surface leaves the background.

#include "engine/interact/ToolState.h"
#include "support/FeedbackFixture.h"
#include "support/StreamBuilder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMenu;

class ViewStandIn {
public:
    // The store holds `builder`'s stream; the view's copy of the head is `builder`'s head, current
    // drawing as built.
    explicit ViewStandIn(StreamBuilder builder = StreamBuilder());
    ~ViewStandIn();
    ViewStandIn(const ViewStandIn&) = delete;
    ViewStandIn& operator=(const ViewStandIn&) = delete;

    // Mouse flags as the platform passes them; the left-button bit is added to presses.
    void Move(float x, float y, uint32_t flags = 0);
    void Press(float x, float y, uint32_t flags = 0);
    void Release(uint32_t flags = 0);
    void Click(float x, float y, uint32_t flags = 0) {
        Move(x, y, flags);
        Press(x, y, flags);
        Release(flags);
    }
    // The right-button release: the menu the engine filled stays for Menu(); the result of zp7120.
    int RightClick(float x, float y);
    // A command from the context menu or the main menu, as the view's command handler takes it.
    void Command(UINT id);
    void KeyDown(UINT key);
    void KeyUp(UINT key);

    // The tool and transform commands of the tool bars.
    void SelectTool(uint32_t tool);
    void ToggleTransform(uint32_t command);

    uint32_t Pending();
    // Commits the action as the view does after an event that left phase 2 or 3.
    void FinishAction() { FinishToolAction(); }

    // Answers of the user to the dialogs the view runs: the text tool's dialog (nullopt: Cancel),
    // the pending-action question and the mirror's delete question.
    std::optional<std::string> textAnswer = std::string("text");
    bool savePendingAnswer = true;
    bool deleteSourcesAnswer = false;
    // The status bar's snap toggle, copied into the record before every move.
    bool snapToggle = true;
    // What the attribute bar holds for numbered points and annotation lines.
    std::string seriesLabel = "$";
    uint32_t seriesNumber = 1;

    ToolState& State() { return state_; }
    CMemFile& Store() { return *store_; }
    CMemFile& Journal() { return journal_; }
    CMemFile& Clipboard() { return clipboard_; }
    DrawingSetBlock& ViewHead() { return *head_; }
    FeedbackSurface& Surface() { return *surface_; }
    CMenu* Menu() { return menu_.get(); }
    tagPOINTF LastPoint() const { return {lastPoint_[0], lastPoint_[1]}; }
    const ViewMapping& Mapping() const { return view_; }
    int Repaints() const { return repaints_; }
    // The result of the last engine call of an event (zp7111, zp7112, zp7120, zp7121, zp7126).
    int LastResult() const { return lastResult_; }
    // The records from byte `offset` of the store up to and including the EndRecord.
    std::vector<Bytes> RecordsFrom(size_t offset);

    // The event names after which the feedback rule did not hold.
    const std::vector<std::string>& FeedbackFaults() const { return faults_; }

private:
    void FinishToolAction();
    void Repaint();
    void AfterEvent(const char* event, int result);
    bool CommitPendingAction();
    void ActionCommand(UINT id);

    std::unique_ptr<DrawingSetBlock> head_;
    std::unique_ptr<CMemFile> store_;
    CMemFile journal_;
    CMemFile clipboard_;
    ToolState state_;
    std::unique_ptr<FeedbackSurface> surface_;
    std::unique_ptr<CMenu> menu_;
    ViewMapping view_{12, 8, 1.0, Scale96, Scale96};
    float lastPoint_[2] = {0, 0};
    tagPOINTF cursor_{0, 0};
    bool menuTookBand_ = false;
    int repaints_ = 0;
    int lastResult_ = 0;
    std::vector<std::string> faults_;
};
