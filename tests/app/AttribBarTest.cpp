// The attribute bar as the main frame builds it: every control on its slot with its width, the
// size list's texts and values, the starting selections, and the series controls waiting for
// their tools.

#include "app/shell/AttribBar.h"
#include "ProgramFrame.h"
#include "platform/base/CodePage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {
class AttributeBar : public ProgramFrame {
protected:
    CPictAttribBar& Bar() { return frame->AttributeBar; }
    CRect Placed(CWnd* control) {
        CRect r;
        control->GetWindowRect(&r);
        Bar().ScreenToClient(&r);
        return r;
    }
};
} // namespace

TEST_F(AttributeBar, EveryControlSitsOnItsSlotWithItsWidth) {
    CPictAttribBar& bar = Bar();
    ASSERT_EQ(bar.GetCount(), 21);
    struct Case {
        int slot;
        int width;
        CWnd* control;
        UINT id;
        int inset; // how far the control lies inside the slot's left edge
    } cases[] = {
        {1, 120, &bar.FaceList, 1074, 0},       {2, 78, &bar.SizeList, 1071, 0},
        {3, 78, &bar.TextColourList, 1070, 0},  {4, 60, &bar.AngleEdit, 1072, 2},
        {10, 115, &bar.LineStyleList, 1079, 0}, {11, 78, &bar.LineColourList, 1078, 0},
        {14, 115, &bar.FillList, 1076, 0},      {15, 78, &bar.FillColourList, 1075, 0},
        {18, 90, &bar.SeriesList, 1091, 0},     {19, 100, &bar.LabelEdit, 1077, 2},
        {20, 65, &bar.NumberEdit, 1080, 2},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(bar.GetButtonStyle(c.slot) & TBBS_SEPARATOR) << c.slot;
        CRect slot;
        bar.GetItemRect(c.slot, &slot);
        EXPECT_EQ(slot.Width(), c.width) << c.slot;
        EXPECT_EQ(c.control->GetDlgCtrlID(), static_cast<int>(c.id));
        EXPECT_EQ(Placed(c.control).left, slot.left + c.inset) << c.id;
    }
    for (int slot : {0, 5, 6, 7, 9, 13, 17}) {
        EXPECT_FALSE(bar.GetButtonStyle(slot) & TBBS_SEPARATOR) << "a button stays at " << slot;
    }
    EXPECT_EQ(bar.AngleSpin.GetBuddy(), &bar.AngleEdit);
    EXPECT_EQ(bar.NumberSpin.GetBuddy(), &bar.NumberEdit);
    CRect angle;
    bar.GetItemRect(4, &angle);
    EXPECT_EQ(Placed(&bar.AngleSpin).right, angle.right - 2) << "the arrows end where the edit's slot does";
}

TEST_F(AttributeBar, TheSizeListShowsPointsAndNamesWithTenthsAsItemData) {
    CFlatComboBox& sizes = Bar().SizeList;
    ASSERT_EQ(sizes.GetCount(), 23);
    struct Case {
        int index;
        const char* text;
        DWORD tenths;
    } cases[] = {{0, "5    八号", 50},  {1, "5.5  七号", 55},   {4, "8", 80},           {7, "10.5 五号", 105},
                 {9, "12   小四", 120}, {10, "14   四号", 140}, {20, "42   初号", 420}, {22, "72", 720}};
    for (const Case& c : cases) {
        CString text;
        sizes.GetLBText(c.index, text);
        EXPECT_EQ(Utf8FromGbk(text), c.text) << c.index;
        EXPECT_EQ(sizes.GetItemData(c.index), c.tenths) << c.index;
    }
}

TEST_F(AttributeBar, StartsOnTheDefaultsWithTheSeriesControlsDisabled) {
    CPictAttribBar& bar = Bar();
    EXPECT_EQ(bar.SizeList.GetCurSel(), 9);
    for (CComboBox* list :
         {static_cast<CComboBox*>(&bar.TextColourList), static_cast<CComboBox*>(&bar.LineStyleList),
          static_cast<CComboBox*>(&bar.LineColourList), static_cast<CComboBox*>(&bar.FillList),
          static_cast<CComboBox*>(&bar.FillColourList)}) {
        EXPECT_EQ(list->GetCurSel(), 0) << list->GetDlgCtrlID();
    }
    ASSERT_GT(bar.FaceList.GetCount(), 0);
    const int song = bar.FaceList.FindStringExact(-1, GbkFromUtf8("宋体"));
    EXPECT_EQ(bar.FaceList.GetCurSel(), song >= 0 ? song : 0);
    for (int i = 0; i < bar.FaceList.GetCount(); ++i) {
        CString face;
        bar.FaceList.GetLBText(i, face);
        EXPECT_NE(face.Left(1), "@") << "vertical-writing faces stay out";
    }

    CString text;
    bar.AngleEdit.GetWindowText(text);
    EXPECT_EQ(text, "0");
    bar.NumberEdit.GetWindowText(text);
    EXPECT_EQ(text, "1");
    EXPECT_EQ(bar.SeriesList.GetCount(), 1);
    bar.SeriesList.GetLBText(0, text);
    EXPECT_EQ(Utf8FromGbk(text), "无");
    EXPECT_EQ(bar.SeriesList.GetCurSel(), 0);
    EXPECT_FALSE(bar.SeriesList.IsWindowEnabled());
    EXPECT_FALSE(bar.LabelEdit.IsWindowEnabled());
    EXPECT_FALSE(bar.NumberEdit.IsWindowEnabled());
}

TEST_F(AttributeBar, TheNumberBoxesTakeOnlyTheirDigitsAndTheirUpArrowsCountDown) {
    CPictAttribBar& bar = Bar();
    struct Case {
        CEdit* edit;
        CSpinButtonCtrl* spin;
        const char* typed;
        const char* kept;
        const char* afterUp;
    } cases[] = {
        {&bar.AngleEdit, &bar.AngleSpin, "3a456", "345", "344"},
        {&bar.NumberEdit, &bar.NumberSpin, "123456", "1234", "1233"},
    };
    for (const Case& c : cases) {
        c.edit->EnableWindow(TRUE);
        c.edit->SetWindowText("");
        auto* line = qobject_cast<QLineEdit*>(c.edit->GetWidget());
        ASSERT_NE(line, nullptr);
        line->setFocus();
        QTest::keyClicks(line, c.typed);
        CString text;
        c.edit->GetWindowText(text);
        EXPECT_EQ(std::string(text.GetString()), c.kept);
        QTest::keyClick(line, Qt::Key_Up);
        c.edit->GetWindowText(text);
        EXPECT_EQ(std::string(text.GetString()), c.afterUp) << "the up arrow decreases";
    }
}
