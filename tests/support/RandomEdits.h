#pragma once
// Random sequences of the journalled editing operations, for the undo property test and the undo
// benchmark: element writes, delete, cut, paste, mirror, move, rotate, handle drag, flip, turn,
// attributes, selection, text, picture, drawing order and label edits, each run through the
// engine's exports where the view reaches the command through one (element writes, the edit
// commands, attributes) and through the command code itself otherwise. Header only, so that the benchmarks,
// which do not link the test support library, share it.

#include "Delvane.h"
#include "engine/edit/AttributeApplication.h"
#include "engine/edit/FlipTurnCommit.h"
#include "engine/edit/MirrorCommit.h"
#include "engine/edit/TransformCommit.h"
#include "engine/interact/SelectionState.h"
#include "engine/interact/ToolState.h"
#include "engine/store/ElementRecords.h"
#include "engine/store/ElementWriter.h"
#include "engine/store/RecordInsertion.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"
#include "engine/store/StreamHead.h"
#include "engine/store/TextPictureEdits.h"
#include "engine/store/UndoRecords.h"
#include "platform/base/Files.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace random_edits {

constexpr double Scale = 254.0 / 96.0;

// Three drawings; drawing 1, the current one, also shows drawing 0's elements.
inline DrawingSetBlock ThreeDrawings() {
    const RECT margins{191, 254, 191, 254};
    DrawingSetBlock head = NewDrawingSetBlock(9, OrientationPortrait, 0, Scale, Scale, margins);
    head.drawingCount = 3;
    head.drawingOrder[1] = 1;
    head.drawingOrder[2] = 2;
    head.drawings[1].visibilityMask = 3;
    head.currentDrawing = 1;
    return head;
}

inline FontBlock RecordFont(uint32_t size = 120) {
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = size;
    return font;
}

template <class Body>
void AppendRecord(std::string& out, uint32_t kind, Body body, uint8_t state, uint32_t bit,
                  std::string_view variable = {}) {
    body.start.header = {kind, bit, state, {}, static_cast<uint32_t>(sizeof(Body) + variable.size())};
    out.append(reinterpret_cast<const char*>(&body), sizeof(Body));
    out.append(variable);
}

inline std::string_view ListBytes(const std::vector<tagPOINTF>& points) {
    return {reinterpret_cast<const char*>(points.data()), points.size() * sizeof(tagPOINTF)};
}

// One record of `kind` near (x, y).
inline void AppendSample(std::string& out, uint32_t kind, float x, float y, uint8_t state, uint32_t bit) {
    const std::vector<tagPOINTF> list{{x, y}, {x + 30, y + 5}, {x + 10, y + 40}};
    switch (kind) {
    case ElementLine: {
        LineRecord r{};
        r.from = {x, y};
        r.to = {x + 50, y + 20};
        AppendRecord(out, kind, r, state, bit);
        break;
    }
    case ElementFreehand:
    case ElementSpline: {
        PointListRecord r{};
        r.pointCount = 3;
        AppendRecord(out, kind, r, state, bit, ListBytes(list));
        break;
    }
    case ElementCircle: {
        CircleRecord r{};
        r.centre = {x, y};
        r.rim = {x + 20, y};
        r.fill = {FillSolid, 15};
        AppendRecord(out, kind, r, state, bit);
        break;
    }
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse: {
        ThreePointRecord r{};
        r.points[0] = {x, y};
        r.points[1] = {x + 20, y + 30};
        r.points[2] = {x + 40, y};
        AppendRecord(out, kind, r, state, bit);
        break;
    }
    case ElementRectangle: {
        RectangleRecord r{};
        r.corners[0] = {x, y};
        r.corners[1] = {x, y + 30};
        r.corners[2] = {x + 60, y + 30};
        r.corners[3] = {x + 60, y};
        r.radii[1] = 4;
        AppendRecord(out, kind, r, state, bit);
        break;
    }
    case ElementBezier: {
        BezierRecord r{};
        for (int i = 0; i < 4; ++i) {
            r.points[i] = {x + 10.0f * i, y + (i % 2) * 25.0f};
        }
        AppendRecord(out, kind, r, state, bit);
        break;
    }
    case ElementText: {
        TextRecord r{};
        r.font = RecordFont();
        r.anchor = {x, y};
        r.textLength = 9;
        r.flip = FlipHorizontal;
        AppendRecord(out, kind, r, state, bit, "AB\r\nCDEFG");
        break;
    }
    case ElementFill: {
        const std::vector<tagPOINTF> contour{{x, y}, {x + 20, y}, {x + 20, y + 20}, FillContourBreak};
        FillRecord r{};
        r.pointCount = 4;
        AppendRecord(out, kind, r, state, bit, ListBytes(contour));
        break;
    }
    case ElementAnnotation: {
        AnnotationRecord r{};
        r.font = RecordFont();
        r.pointCount = 3;
        r.displayNumber = 70000;
        r.decimals = 1;
        r.labelAnchor = {x + 10, y + 40};
        std::strcpy(r.label, "A-$");
        AppendRecord(out, kind, r, state, bit, ListBytes(list));
        break;
    }
    case ElementDimension: {
        DimensionRecord r{};
        r.font = RecordFont();
        for (int i = 0; i < 6; ++i) {
            r.points[i] = {x + 10.0f * i, y + 5.0f * (i % 3)};
        }
        r.labelAnchor = {x + 20, y - 10};
        std::strcpy(r.label, "250");
        AppendRecord(out, kind, r, state, bit);
        break;
    }
    case ElementPoint: {
        PointRecord r{};
        r.point = {x, y};
        AppendRecord(out, kind, r, state, bit);
        break;
    }
    case ElementNumberedPoint: {
        NumberedPointRecord r{};
        r.font = RecordFont(132); // a size that only scaling gives
        r.point = {x, y};
        r.displayNumber = 12;
        r.decimals = 2;
        std::strcpy(r.label, "P$");
        AppendRecord(out, kind, r, state, bit);
        break;
    }
    case ElementPicture: {
        PictureRecord r{};
        const std::string_view image("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\0\0\xFF\xD9", 16);
        r.imageLength = static_cast<uint32_t>(image.size());
        r.corners[0] = {x, y};
        r.corners[1] = {x, y + 30};
        r.corners[2] = {x + 40, y + 30};
        r.corners[3] = {x + 40, y};
        AppendRecord(out, kind, r, state, bit, image);
        break;
    }
    case ElementRayFigure: {
        RayFigureRecord r{};
        r.subtype = RaysBetweenCircles;
        r.rayCount = 6;
        r.centre = {x, y};
        r.radius1 = {x + 10, y};
        r.radius2 = {x + 25, y};
        AppendRecord(out, kind, r, state, bit);
        break;
    }
    case ElementPartFigure: {
        PartFigureRecord r{};
        r.corners[0] = {x, y};
        r.corners[1] = {x, y + 10};
        r.corners[2] = {x + 20, y + 10};
        r.corners[3] = {x + 20, y};
        const PartHeader part{StoreMagic, StoreFormat, 0, 0, 20, 10};
        std::string body(reinterpret_cast<const char*>(&part), sizeof(part));
        const EndRecord end;
        body.append(reinterpret_cast<const char*>(&end), sizeof(end));
        r.partLength = static_cast<uint32_t>(body.size());
        AppendRecord(out, kind, r, state, bit, body);
        break;
    }
    default:
        break;
    }
}

// A stream of `count` records cycling through every kind, over three drawings, some selected and
// some deleted.
inline void BuildDocument(CFile& store, int count, uint32_t seed = 1, bool selectSome = true) {
    std::mt19937 rng(seed);
    const DrawingSetBlock head = ThreeDrawings();
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof(head));
    for (int i = 0; i < count; ++i) {
        const uint32_t kind = FirstElementKind + static_cast<uint32_t>(i % ElementKindCount);
        const uint32_t roll = rng() % 10;
        const uint8_t state = roll < 3    ? (selectSome ? StateSelected : StateNormal)
                              : roll == 3 ? StateDeleted
                                          : StateNormal;
        // Most records are visible in the current drawing (bits 1 and 2), a few belong to drawing 2.
        const uint32_t bitRoll = rng() % 10;
        const uint32_t bit = bitRoll < 5 ? 1 : bitRoll < 9 ? 2 : 4;
        AppendSample(bytes, kind, float(rng() % 2000), float(rng() % 1500), state, bit);
    }
    const EndRecord end;
    bytes.append(reinterpret_cast<const char*>(&end), sizeof(end));
    store.SetLength(0);
    store.SeekToBegin();
    store.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

enum class Edit {
    ElementWrite,
    Delete,
    Cut,
    Paste,
    Mirror,
    Move,
    Rotate,
    HandleDrag,
    Flip,
    Turn,
    Attribute,
    Selection,
    Text,
    Picture,
    Order,
    Label,
    Count,
};
constexpr int EditCount = static_cast<int>(Edit::Count);

// The state an editing session keeps between operations, as the view does.
class EditSession {
public:
    // With fewRecords the commands that select a whole kind or everything select a few records
    // instead, so that a large document gives a handful of entries per command.
    EditSession(CFile& store, CFile& journal, uint32_t seed, bool fewRecords = false)
        : store_(store), journal_(journal), rng_(seed), fewRecords_(fewRecords) {
        dc_.CreateCompatibleDC(nullptr);
        bitmap_.CreateBitmap(16, 16, 1, 32, nullptr);
        previous_ = dc_.SelectObject(&bitmap_);
        dc_.SetGraphicsMode(GM_ADVANCED);
        ReadDrawingSetBlock(store, &viewHead_);
        const DrawingRecord& current = viewHead_.drawings[viewHead_.currentDrawing % MaxDrawings];
        auto series = [&](uint8_t index) { return index < 100 ? &viewHead_.series[index] : nullptr; };
        state_.pointSeries = series(current.pointSeriesIndex);
        state_.annotationSeries = series(current.annotationSeriesIndex);
        state_.seriesIndices = current.pointSeriesIndex | (uint32_t(current.annotationSeriesIndex) << 8);
    }
    ~EditSession() { dc_.SelectObject(previous_); }
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    Edit RandomEdit() { return static_cast<Edit>(rng_() % EditCount); }

    // A sequence of `count` operations in which every one appears at least once.
    std::vector<Edit> RandomSequence(int count) {
        std::vector<Edit> edits;
        for (int i = 0; i < EditCount; ++i) {
            edits.push_back(static_cast<Edit>(i));
        }
        while (static_cast<int>(edits.size()) < count) {
            edits.push_back(RandomEdit());
        }
        std::shuffle(edits.begin(), edits.end(), rng_);
        return edits;
    }

    void Run(Edit edit) {
        switch (edit) {
        case Edit::ElementWrite:
            WriteElement();
            break;
        case Edit::Delete:
            // Deleting a few records at a time keeps records of every kind for the later steps.
            SelectFewRecords();
            Command(CommandDelete);
            break;
        case Edit::Cut:
            SelectFewRecords();
            Command(CommandCut);
            break;
        case Edit::Paste:
            if (clipboard_.GetLength() <= sizeof(EndRecord)) {
                SelectSomeKind();
                Command(CommandCopy);
            }
            Command(CommandPaste);
            break;
        case Edit::Mirror: {
            CMemFile copy(1024);
            SetLine();
            MirrorSelectedElements(&store_, &copy, &state_, Scale, &dc_);
            SetAllSelection(&store_, &journal_, 0);
            InsertRecordsFromStream(CurrentBit(), &store_, &copy, &journal_, &state_);
            break;
        }
        case Edit::Move:
            SetLine();
            state_.toolCode = ToolMoveArmed;
            state_.stepCount = 0;
            TransformSelectedElements(&store_, &journal_, &state_, Scale, &dc_);
            break;
        case Edit::Rotate:
            SetLine();
            state_.toolCode = ToolRotateCentreTaken;
            state_.stepCount = 0;
            TransformSelectedElements(&store_, &journal_, &state_, Scale, &dc_);
            break;
        case Edit::HandleDrag:
            HandleDrag();
            break;
        case Edit::Flip:
            FlipRotateSelection(rng_() % 2 ? TransformFlipHorizontal : TransformFlipVertical, &store_,
                                &journal_);
            break;
        case Edit::Turn:
            FlipRotateSelection(static_cast<uint8_t>(TransformTurn45 + rng_() % 3), &store_, &journal_);
            break;
        case Edit::Attribute:
            Attribute();
            break;
        case Edit::Selection:
            Selection();
            break;
        case Edit::Text: {
            SelectKind(ElementText);
            state_.text = CString(std::string_view(Words()));
            FontBlock font = RecordFont(rng_() % 23);
            SetTextRecord(&store_, &journal_, &state_, &font);
            break;
        }
        case Edit::Picture: {
            SelectKind(ElementPicture);
            std::string image = "\x89PNG";
            image.append(rng_() % 40, '\0');
            image += Words();
            state_.pictureBytes = CString(std::string_view(image));
            SetPictureData(&store_, &journal_, &state_);
            break;
        }
        case Edit::Order:
            SelectSomeKind();
            Command(CommandBringToFront + rng_() % 4);
            break;
        case Edit::Label: {
            const uint32_t kinds[3] = {ElementAnnotation, ElementDimension, ElementNumberedPoint};
            SelectKind(kinds[rng_() % 3]);
            state_.text = CString(std::string_view(Words() + "$"));
            state_.labelNumber = rng_() % 100000;
            FontBlock font{};
            ToolState read;
            if (GetElementText(&store_, &read, &font)) {
                font.size = rng_() % 2 ? font.size : rng_() % 23; // keep the size, or pick another
            }
            SetLabelText(&store_, &journal_, &state_, &font);
            break;
        }
        case Edit::Count:
            break;
        }
    }

    CDC& Dc() { return dc_; }

    // One new record written by the element writer alone, without the commit's deselection: one
    // entry exactly, for filling a journal to a given length.
    void WriteOneElement() {
        RecordWalker walker(store_);
        while (walker.Next() == WalkStep::Record) {
        }
        if (walker.Last() != WalkStep::End) {
            return;
        }
        state_.armedTool = ElementCircle;
        SetLine();
        store_.Seek(static_cast<LONGLONG>(walker.Position()), CFile::begin);
        WriteElementRecord(&store_, &journal_, &state_, Scale);
        WriteEndRecord(store_);
    }

private:
    uint32_t CurrentBit() const { return viewHead_.drawings[viewHead_.currentDrawing % MaxDrawings].ownBit; }

    tagPOINTF RandomPoint() { return {float(rng_() % 2000), float(rng_() % 1500)}; }

    std::string Words() {
        std::string words;
        const int count = static_cast<int>(rng_() % 30);
        for (int i = 0; i < count; ++i) {
            words += static_cast<char>('a' + rng_() % 26);
            if (rng_() % 7 == 0) {
                words += "\r\n";
            }
        }
        return words;
    }

    void Command(uint32_t command) {
        zp7126(command, &store_, &clipboard_, &journal_, Scale, Scale, &dc_, &state_);
    }

    void SetLine() {
        state_.points[0] = RandomPoint();
        state_.points[1] = RandomPoint();
    }

    void WriteElement() {
        const uint32_t tools[3] = {ElementCircle, ElementRectangle, ElementLine};
        state_.armedTool = tools[rng_() % 3];
        state_.actionPhase = PhaseComplete;
        SetLine();
        state_.pointList.RemoveAll();
        state_.pointList.AddTail(state_.points[0]);
        state_.pointList.AddTail(state_.points[1]);
        zp7105(&store_, &journal_, Scale, &dc_, &state_);
    }

    void HandleDrag() {
        RecordWalker walker(store_);
        const uint32_t visible = CurrentVisibilityMask(viewHead_);
        while (walker.Next() == WalkStep::Record) {
            if (walker.Header().state == StateSelected && IsVisibleIn(walker.Header().drawingBit, visible)) {
                state_.pressRecordPos = walker.Position();
                state_.pressElementKind = walker.Kind();
                state_.pressHandle = 1 + rng_() % 2;
                state_.toolCode = ToolDragging;
                state_.stepCount = 1;
                SetLine();
                TransformSelectedElements(&store_, &journal_, &state_, Scale, &dc_);
                state_.stepCount = 0;
                return;
            }
        }
    }

    // Adds the records of a random kind to the selection, so that the commands find something.
    void SelectSomeKind() { SelectKind(FirstElementKind + rng_() % ElementKindCount); }

    void SelectKind(uint32_t kind) {
        if (fewRecords_) {
            SelectFewRecords(kind);
        } else {
            SelectElementsOfKind(&store_, &journal_, 1, kind);
        }
    }

    // Clears the selection, then selects one to three visible records by clicking them.
    void SelectFewRecords(uint32_t kind = 0) {
        SetAllSelection(&store_, &journal_, 0);
        std::vector<ULONGLONG> candidates;
        {
            RecordWalker walker(store_);
            const uint32_t visible = CurrentVisibilityMask(viewHead_);
            while (walker.Next() == WalkStep::Record) {
                if (walker.Header().state != StateDeleted &&
                    IsVisibleIn(walker.Header().drawingBit, visible) &&
                    (kind == 0 || walker.Kind() == kind)) {
                    candidates.push_back(walker.Position());
                }
            }
        }
        const uint32_t count = 1 + rng_() % 3;
        for (uint32_t i = 0; i < count && !candidates.empty(); ++i) {
            state_.snapRecordPos = candidates[rng_() % candidates.size()];
            ToggleElementSelection(&store_, &journal_, &state_);
        }
    }

    void Attribute() {
        if (fewRecords_) {
            SelectFewRecords();
        } else {
            SetAllSelection(&store_, &journal_, 1);
        }
        const uint8_t code = static_cast<uint8_t>(1 + rng_() % 11);
        if (code >= AttributeLineStyle && code <= AttributeLineColour) {
            PenStyle pen{static_cast<uint8_t>(rng_() % 7), static_cast<uint8_t>(rng_() % 16)};
            zp7124(code, &store_, &journal_, &pen);
        } else if (code >= AttributeFillPattern && code <= AttributeFillColour) {
            FillStyle fill{static_cast<uint8_t>(rng_() % 8), static_cast<uint8_t>(rng_() % 16)};
            zp7124(code, &store_, &journal_, &fill);
        } else {
            FontBlock font = RecordFont(rng_() % 23);
            font.angle = static_cast<int32_t>(rng_() % 3600);
            font.bold = static_cast<uint8_t>(rng_() % 2);
            zp7124(code, &store_, &journal_, &font);
        }
    }

    void Selection() {
        switch (rng_() % 3) {
        case 0:
            if (fewRecords_) {
                SelectFewRecords();
            } else {
                SetAllSelection(&store_, &journal_, 1);
            }
            break;
        case 1:
            SetAllSelection(&store_, &journal_, 0);
            break;
        default:
            if (fewRecords_) {
                SelectFewRecords();
            } else {
                SelectElementsOfKind(&store_, &journal_, static_cast<uint8_t>(rng_() % 2),
                                     FirstElementKind + rng_() % ElementKindCount);
            }
            break;
        }
    }

    CFile& store_;
    CFile& journal_;
    std::mt19937 rng_;
    bool fewRecords_;
    CMemFile clipboard_{1024};
    ToolState state_;
    DrawingSetBlock viewHead_{};
    CDC dc_;
    CBitmap bitmap_;
    CBitmap* previous_ = nullptr;
};

} // namespace random_edits
