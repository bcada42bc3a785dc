#include "app/shell/ComboBoxes.h"
#include "app/shell/FontNames.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"
#include "support/ModalScript.h"

#include <QComboBox>
#include <QSet>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
constexpr DWORD ListStyle = WS_CHILD | WS_VISIBLE | DWORD{CBS_DROPDOWNLIST} | DWORD{CBS_OWNERDRAWFIXED} |
                            DWORD{CBS_HASSTRINGS} | WS_VSCROLL;

// A sample drawn by the list's own DrawItem, as the list paints an entry, into a bitmap.
class ItemImage {
public:
    ItemImage(CComboBox& combo, int index, int width = 100, int height = 14) {
        dc_.CreateCompatibleDC(nullptr);
        bitmap_.CreateCompatibleBitmap(&dc_, width, height);
        old_ = dc_.SelectObject(&bitmap_);
        dc_.FillSolidRect(0, 0, width, height, RGB(1, 2, 3));
        // The bars' font, which the platform selects into the owner's DC as the control's.
        LOGFONT lf{};
        lf.lfHeight = -12;
        const CString song = GbkFromUtf8("宋体");
        std::strncpy(lf.lfFaceName, song.GetString(), sizeof lf.lfFaceName - 1);
        font_.CreateFontIndirect(&lf);
        oldFont_ = dc_.SelectObject(&font_);
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_COMBOBOX;
        item.itemID = static_cast<UINT>(index);
        item.itemAction = ODA_DRAWENTIRE;
        item.hDC = dc_.GetSafeHdc();
        item.rcItem = RECT{0, 0, width, height};
        item.itemData = combo.GetItemData(index);
        combo.DrawItem(&item);
    }
    ~ItemImage() {
        dc_.SelectObject(oldFont_);
        dc_.SelectObject(old_);
    }
    COLORREF At(int x, int y) const { return dc_.GetPixel(x, y); }
    bool AnyDarkIn(int x0, int x1, int y0, int y1) const {
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y) {
                if (GetRValue(At(x, y)) < 128) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    CDC dc_;
    CBitmap bitmap_;
    CBitmap* old_ = nullptr;
    CFont font_;
    CFont* oldFont_ = nullptr;
};

QRgb ToRgb(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class ComboBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        BuildNamedColorTables();
        parent.Create(nullptr, "bar", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 400, 100}, nullptr, 0);
    }
    void TearDown() override { parent.DestroyWindow(); }
    CWnd parent;
};
} // namespace

TEST_F(ComboBoxes, ListsHoldTheEntriesWithTheCodesTheEngineStores) {
    CColorComboBox colours;
    CLineComboBox lines;
    CFillComboBox fills;
    ASSERT_TRUE(colours.Create(ListStyle, RECT{0, 0, 100, 200}, &parent, 1));
    ASSERT_TRUE(lines.Create(ListStyle, RECT{110, 0, 210, 200}, &parent, 2));
    ASSERT_TRUE(fills.Create(ListStyle, RECT{220, 0, 320, 200}, &parent, 3));
    const struct {
        const char* name;
        COLORREF color;
    } expectedColours[16] = {
        {"黑色", 0x000000}, {"栗色", 0x000080}, {"绿色", 0x008000}, {"橄榄", 0x008080},
        {"深蓝", 0x800000}, {"紫色", 0x800080}, {"青色", 0x808000}, {"暗灰", 0x808080},
        {"灰色", 0xC0C0C0}, {"红色", 0x0000FF}, {"鲜绿", 0x00FF00}, {"黄色", 0x00FFFF},
        {"蓝色", 0xFF0000}, {"紫红", 0xFF00FF}, {"蓝绿", 0xFFFF00}, {"白色", 0xFFFFFF},
    };
    ASSERT_EQ(colours.GetCount(), 16);
    for (int i = 0; i < 16; ++i) {
        CString name;
        colours.GetLBText(i, name);
        EXPECT_EQ(Utf8FromGbk(name), expectedColours[i].name);
        EXPECT_EQ(colours.GetItemData(i), expectedColours[i].color);
    }
    ASSERT_EQ(lines.GetCount(), 7);
    CString dashDot;
    lines.GetLBText(6, dashDot);
    EXPECT_EQ(Utf8FromGbk(dashDot), "双点划线");
    ASSERT_EQ(fills.GetCount(), 8);
    const DWORD_PTR values[8] = {2, 3, 4, 5, 0, 1, 6, 7};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(fills.GetItemData(i), values[i]) << i;
    }
    for (CComboBox* list : {static_cast<CComboBox*>(&colours), static_cast<CComboBox*>(&lines),
                            static_cast<CComboBox*>(&fills)}) {
        EXPECT_EQ(list->GetItemHeight(0), 14);
    }
}

TEST_F(ComboBoxes, EachEntryShowsItsSampleLeftOfItsName) {
    CColorComboBox colours;
    CLineComboBox lines;
    CFillComboBox fills;
    colours.Create(ListStyle, RECT{0, 0, 100, 200}, &parent, 1);
    lines.Create(ListStyle, RECT{110, 0, 210, 200}, &parent, 2);
    fills.Create(ListStyle, RECT{220, 0, 320, 200}, &parent, 3);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    {
        ItemImage red(colours, 9);
        EXPECT_EQ(red.At(25, 6), 0x0000FFu) << "the colour fills the sample box";
        EXPECT_EQ(red.At(2, 2), 0u) << "framed in black";
        EXPECT_EQ(red.At(1, 1), window);
        EXPECT_EQ(red.At(25, 13), RGB(1, 2, 3)) << "the colour lists leave their last row";
        EXPECT_TRUE(red.AnyDarkIn(52, 100, 0, 14)) << "the name at the middle";
    }
    for (int style : {0, 3}) {
        ItemImage line(lines, style);
        EXPECT_TRUE(line.AnyDarkIn(2, 50, 7, 8)) << style;
        EXPECT_EQ(line.AnyDarkIn(2, 50, 8, 9), style == 3) << "thick dashes are drawn twice";
        EXPECT_FALSE(line.AnyDarkIn(2, 50, 3, 6));
    }
    {
        ItemImage none(fills, 7);
        EXPECT_EQ(none.At(25, 7), window) << "no fill: an empty box";
        EXPECT_EQ(none.At(2, 2), 0u) << "framed in black";
        EXPECT_EQ(none.At(49, 7), 0u);
        EXPECT_TRUE(none.AnyDarkIn(52, 100, 0, 14));
        ItemImage solid(fills, 6);
        EXPECT_EQ(solid.At(25, 7), RGB(192, 192, 192)) << "colour fill: light grey";
        ItemImage horizontal(fills, 4);
        bool lines = false;
        bool gaps = false;
        for (int y = 3; y < 11; ++y) {
            (horizontal.At(25, y) == 0 ? lines : gaps) = true;
        }
        EXPECT_TRUE(lines && gaps) << "a hatch";
    }
}

TEST_F(ComboBoxes, TheFlatFrameRisesOnlyWhileTheSharedFlagAllows) {
    CColorComboBox first;
    CColorComboBox second;
    first.Create(ListStyle, RECT{0, 0, 100, 200}, &parent, 1);
    second.Create(ListStyle, RECT{150, 0, 250, 200}, &parent, 2);
    parent.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    QWidget* a = first.GetWidget();
    QWidget* b = second.GetWidget();
    const int thumb = GetSystemMetrics(SM_CXHTHUMB);
    // The right edge of the drop-down button's frame: light at rest, shadow when raised.
    auto buttonEdge = [&](QWidget* w) { return w->grab().toImage().pixel(w->width() - 3, w->height() / 2); };
    const QRgb light = 0xFF000000 | ToRgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QRgb face = 0xFF000000 | ToRgb(GetSysColor(COLOR_BTNFACE));
    const QRgb shadow = 0xFF000000 | ToRgb(GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(buttonEdge(a), light) << "state 1 at rest";

    CFlatComboBox::HoverShown = 0;
    QCursor::setPos(a->mapToGlobal(a->rect().center()));
    MovePointerOver(a);
    EXPECT_TRUE(WaitUntil([] { return CFlatComboBox::HoverShown == 1; }));
    EXPECT_EQ(buttonEdge(a), shadow) << "state 2 over it";
    // The pointer goes straight onto the second box; the ticks come in this order.
    QCursor::setPos(b->mapToGlobal(b->rect().center()));
    second.OnTimer(1);
    EXPECT_EQ(buttonEdge(b), light) << "the first has not yet seen the pointer leave";
    first.OnTimer(1);
    EXPECT_EQ(CFlatComboBox::HoverShown, 0);
    second.OnTimer(1);
    EXPECT_EQ(buttonEdge(b), shadow) << "after the first's tick the second rises";
    EXPECT_EQ(buttonEdge(a), light);

    second.Pressed = 1;
    second.OnTimer(1);
    const QImage pressed = b->grab().toImage();
    EXPECT_EQ(pressed.pixel(b->width() - 1 - thumb, b->height() / 2), shadow)
        << "state 4: sunken, moved by one";
    second.Pressed = 0;

    first.EnableWindow(FALSE);
    first.DrawFlatFrame(2, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(buttonEdge(a), face) << "a disabled box keeps its plain frame";
    QCursor::setPos(QPoint(2000, 2000));
}

TEST_F(ComboBoxes, TheFaceListHoldsEveryFamilyOnceAndNoVerticalOnes) {
    CComboBox faces;
    faces.Create(WS_CHILD | DWORD{CBS_DROPDOWNLIST}, RECT{0, 0, 100, 200}, &parent, 1);
    for (const char* face : {"Xi Bold", "Xi", "@Vertical", "", "Other", "other"}) {
        LOGFONT font;
        std::strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
        EXPECT_EQ(EnumFontNameProc(&font, nullptr, 0, reinterpret_cast<LPARAM>(&faces)), 1);
    }
    ASSERT_EQ(faces.GetCount(), 2) << "an entry that begins with the name already stands for it";
    faces.ResetContent();
    FillFaceList(faces, nullptr);
    EXPECT_GT(faces.GetCount(), 0);
    QSet<QString> seen;
    auto* combo = static_cast<QComboBox*>(faces.GetWidget());
    for (int i = 0; i < combo->count(); ++i) {
        QString face = combo->itemText(i).toLower();
        EXPECT_FALSE(face.startsWith('@'));
        EXPECT_FALSE(seen.contains(face)) << face.toStdString();
        seen.insert(face);
    }
}
