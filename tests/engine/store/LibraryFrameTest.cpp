/*
 * Checks that the library runs under its own MFC module state and that the caller's state returns
 * afterwards, on a normal return as well as when an exception passes. EngineModuleScope makes the
 * switch for the length of a block, and zp7100 must not leave a trace of its own. ExitInstance
 * then has to empty the fill-pattern slots.
 */
#include "engine/store/LibraryFrame.h"

#include "Delvane.h"
#include "engine/store/FillPatterns.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryFrame, ExportsRunInTheLibraryModuleStateAndRestoreTheCaller) {
    AFX_MODULE_STATE* caller = AfxGetModuleState();
    EXPECT_NE(caller, AfxGetStaticModuleState());
    EXPECT_NE(AfxGetApp(), &DelvaneApp()) << "the library's application never becomes the program's";

    const HINSTANCE library = zp7100();
    EXPECT_EQ(library, AfxGetStaticModuleState()->m_hCurrentInstanceHandle);
    EXPECT_NE(library, nullptr);
    EXPECT_EQ(AfxGetModuleState(), caller);
    {
        EngineModuleScope scope;
        EXPECT_EQ(AfxGetApp(), &DelvaneApp());
        EXPECT_EQ(AfxGetResourceHandle(), library);
    }
    EXPECT_EQ(AfxGetModuleState(), caller);

    try {
        EngineModuleScope scope;
        throw CFileException(CFileException::hardIO);
    } catch (const CFileException&) {
    }
    EXPECT_EQ(AfxGetModuleState(), caller) << "restored when an exception passes";
}

TEST(LibraryFrame, ExitInstanceDeletesTheLoadedBitmapsOnly) {
    DeleteFillPatternBitmaps();
    EXPECT_EQ(DelvaneApp().ExitInstance(), 0) << "nothing loaded: nothing deleted, the base result";
    // The load comes between two exits, so the first meets empty slots and the second full ones.
    Zp7314();
    EXPECT_NE(FillPatternBitmaps[0].GetSafeHandle(), nullptr);
    EXPECT_EQ(DelvaneApp().ExitInstance(), 0);
    for (const CBitmap& bitmap : FillPatternBitmaps) {
        EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    }
}

} // namespace
