// A document whose records end other than at an EndRecord, opened as a person opens it: made whole
// with one message, its whole records shown, a new line drawn, stored and saved, the file on disk
// untouched until then.

#include "ViewDriving.h"
#include "support/DamagedDocuments.h"

using namespace app_fixture;

namespace {

class DamagedDocumentOpen : public PersonAtTheView {};

TEST_F(DamagedDocumentOpen, IsMadeWholeWithOneMessageAndTakesANewLineThroughSaveAndReopen) {
    const DrawingSetBlock head = PortraitDrawing().Head();
    const std::vector<DamagedDocument> corpus = DamagedDocumentCorpus(head);
    ASSERT_GE(corpus.size(), 12u);
    int index = 0;
    for (const DamagedDocument& d : corpus) {
        const fs::path path = folder / ("damaged" + std::to_string(++index) + ".zpd");
        WriteFile(path, d.bytes);
        messages.clear();
        ASSERT_NE(OpenFile(path), nullptr) << d.name;
        ASSERT_EQ(messages.size(), 1u) << d.name;
        EXPECT_NE(messages[0].find(path.string()), std::string::npos) << d.name << ": " << messages[0];
        EXPECT_NE(messages[0].find(" " + std::to_string(d.wholeRecords) + " 个图元"), std::string::npos)
            << d.name << ": " << messages[0];
        EXPECT_TRUE(doc->IsModified()) << d.name;
        EXPECT_EQ(ContentOf(*doc->DocumentStore), d.repaired) << d.name;
        // The first line is on the screen when the repair kept it.
        const QImage screen = view->GetSurface()->copy();
        const QPoint mid = At(230, DamagedDocumentLineFrom.y);
        EXPECT_EQ(screen.pixel(mid) == qRgb(0, 0, 0), d.wholeRecords >= 1) << d.name;

        DrawLine({100, 400}, {300, 420});
        const std::vector<Bytes> records = Records();
        ASSERT_EQ(records.size(), d.wholeRecords + 2) << d.name << ": the kept records, the line, the end";
        EXPECT_EQ(ReadAt<uint32_t>(records[d.wholeRecords], 0), uint32_t(ElementLine)) << d.name;
        Repaint();
        EXPECT_EQ(view->GetSurface()->copy().pixel(At(200, 410)), qRgb(0, 0, 0))
            << d.name << ": the line is drawn";
        EXPECT_EQ(FileBytes(path), d.bytes) << d.name << ": the file waits for the save";

        FrameCommand(ID_FILE_SAVE);
        EXPECT_FALSE(doc->IsModified()) << d.name;
        const Bytes saved = FileBytes(path);
        auto savedStore = MemFileOf(saved);
        EXPECT_EQ(zp7101(savedStore.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1)
            << d.name;
        EXPECT_TRUE(FindClosingEndRecord(*savedStore)) << d.name;
        CloseDocument();

        messages.clear();
        ASSERT_NE(OpenFile(path), nullptr) << d.name;
        EXPECT_TRUE(messages.empty()) << d.name;
        EXPECT_FALSE(doc->IsModified()) << d.name;
        const std::vector<Bytes> reopened = Records();
        ASSERT_EQ(reopened.size(), d.wholeRecords + 2) << d.name;
        EXPECT_EQ(ReadAt<float>(reopened[d.wholeRecords], offsetof(LineRecord, from)), 100.0f) << d.name;
        EXPECT_EQ(ReadAt<float>(reopened[d.wholeRecords], offsetof(LineRecord, to) + 4), 420.0f) << d.name;
        CloseDocument();
    }
}

} // namespace
