#include "engine/edit/AttributeApplication.h"

#include "engine/Delvane.h"
#include "engine/edit/EditRecords.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/UndoJournal.h"
#include "engine/store/UndoRecordFields.h"

#include <cstring>

namespace {

uint8_t GroupOfCode(uint8_t code) {
    switch (code) {
    case AttributeLineStyle:
    case AttributeLineColour:
        return AttributePen;
    case AttributeFillPattern:
    case AttributeFillColour:
        return AttributeFill;
    case AttributeFontFace:
    case AttributeFontSize:
    case AttributeTextColour:
    case AttributeTextAngle:
    case AttributeBold:
    case AttributeItalic:
    case AttributeUnderline:
        return AttributeFont;
    default:
        return 0;
    }
}

void ApplyToFont(uint8_t code, const FontBlock& value, FontBlock* font) {
    switch (code) {
    case AttributeFontFace: {
        // The whole field: a shorter face must not leave the tail of the longer one behind it.
        const size_t length = strnlen(value.face, sizeof(font->face) - 1);
        std::memset(font->face, 0, sizeof(font->face));
        std::memcpy(font->face, value.face, length);
        break;
    }
    case AttributeFontSize:
        font->size = FontSizeFromIndex(value.size);
        break;
    case AttributeTextColour:
        font->colour = value.colour;
        break;
    case AttributeTextAngle:
        font->angle = value.angle;
        break;
    case AttributeBold:
        font->bold = value.bold;
        break;
    case AttributeItalic:
        font->italic = value.italic;
        break;
    case AttributeUnderline:
        font->underline = value.underline;
        break;
    default:
        break;
    }
}

} // namespace

uint8_t ApplyAttributeToSelection(uint8_t code, CFile* store, CFile* journal, const void* value) {
    JournalWriter writer(journal);
    writer.Cut();
    const uint8_t group = GroupOfCode(code);
    if (group == 0 || value == nullptr) {
        return 0;
    }
    uint8_t changed = 0;
    RecordWalker walker(*store);
    const uint32_t visible = walker.HasHead() ? CurrentVisibilityMask(walker.Head()) : 0;
    while (walker.Next() == WalkStep::Record) {
        const ElementHeader& header = walker.Header();
        const size_t offset = AttributeFieldOffset(walker.Kind(), group);
        if (header.state != StateSelected || !IsVisibleIn(header.drawingBit, visible) || offset == 0) {
            continue;
        }
        RecordCopy copy(walker);
        UndoAttributeHead entry{};
        entry.entryType = UndoAttributeChanged;
        entry.ordinal = walker.Ordinal();
        entry.group = group;
        if (group == AttributeFont) {
            FontBlock font = copy.Get<FontBlock>(offset);
            entry.fontBefore = font;
            FontBlock given;
            std::memcpy(&given, value, sizeof(given));
            ApplyToFont(code, given, &font);
            copy.Set(offset, font);
            entry.fontAfter = font;
        } else {
            // Byte 0 of a style pair is the line style or pattern, byte 1 the colour.
            uint8_t pair[2];
            std::memcpy(pair, copy.Bytes() + offset, 2);
            const size_t which = code == AttributeLineStyle || code == AttributeFillPattern ? 0 : 1;
            uint8_t before[2] = {pair[0], pair[1]};
            pair[which] = static_cast<const uint8_t*>(value)[which];
            copy.Set(offset, pair);
            if (group == AttributePen) {
                std::memcpy(&entry.penBefore, before, 2);
                std::memcpy(&entry.penAfter, pair, 2);
            } else {
                std::memcpy(&entry.fillBefore, before, 2);
                std::memcpy(&entry.fillAfter, pair, 2);
            }
        }
        walker.WriteFixed(copy.Bytes());
        changed = 1;
        if (writer.Active()) {
            writer.AttributeChanged(entry);
        }
    }
    return changed;
}

extern "C" DELVANE_API BYTE zp7124(BYTE attribute, CFile* store, CFile* journal, void* value) {
    EngineModuleScope scope;
    if (store == nullptr) {
        return 0;
    }
    return ApplyAttributeToSelection(attribute, store, journal, value);
}
