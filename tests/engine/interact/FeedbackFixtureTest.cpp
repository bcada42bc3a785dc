#include "support/FeedbackFixture.h"
#include "engine/render/StyledPrimitives.h"

#include <gtest/gtest.h>

// The fixture is what every feedback test stands on: it must see a figure, place it by the viewport
// origin, and come back blank when the figure is drawn a second time.
TEST(FeedbackSurface, XorFigureDrawnTwiceLeavesItBlankAndSitsAtTheScrolledOrigin) {
    FeedbackSurface surface(64, 48, {10, 5});
    EXPECT_TRUE(surface.IsBlank());
    DrawPlainSegment(0.0f, 0.0f, 20.0f, 0.0f, surface.Dc());
    EXPECT_EQ(surface.InkCount(), 20); // the end pixel is left out
    EXPECT_TRUE(surface.Inked(0, 0));
    EXPECT_FALSE(surface.Inked(20, 0));
    EXPECT_EQ(surface.Snapshot()[size_t(5) * 64 + 10], surface.Snapshot()[size_t(5) * 64 + 29]);
    DrawPlainSegment(0.0f, 0.0f, 20.0f, 0.0f, surface.Dc());
    EXPECT_TRUE(surface.IsBlank()) << surface.InkedList();
}
