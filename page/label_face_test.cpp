// The labels' face, read from its font file.

#include "page/label_face.hpp"

#include <gtest/gtest.h>

#include <string>

#include "page/page_drawing.hpp"

namespace boxdot {
namespace {

TEST(LabelFace, AMissingFontFileIsNamedInTheError) {
  try {
    labelFace("/nonexistent/boxdot/DejaVuSans.ttf");
    FAIL() << "a face from a file that is not there";
  } catch (const LabelFontUnreadable& failure) {
    EXPECT_EQ(failure.file(), "/nonexistent/boxdot/DejaVuSans.ttf");
    EXPECT_NE(std::string(failure.what()).find("/nonexistent/boxdot/DejaVuSans.ttf"),
              std::string::npos)
        << failure.what();
    EXPECT_NE(std::string(failure.what()).find("fonts-dejavu-core"), std::string::npos)
        << failure.what();
  }
  // A file that is no font either.
  EXPECT_THROW(labelFace("/etc/hostname"), LabelFontUnreadable);
}

// DejaVu Sans gives each digit 1303 of its 2048 units, and "W" 2025.
TEST(LabelFace, WidthsAreTheFacesOwnAdvances) {
  EXPECT_NEAR(labelTextWidth("0", 2048.0), 1303.0, 1e-6);
  EXPECT_NEAR(labelTextWidth("00", 8.0), 2.0 * 1303.0 * 8.0 / 2048.0, 1e-9);
  EXPECT_NEAR(labelTextWidth("W", 2048.0), 2025.0, 1e-6);
  EXPECT_EQ(labelTextWidth("", 8.0), 0.0);
}

}  // namespace
}  // namespace boxdot
