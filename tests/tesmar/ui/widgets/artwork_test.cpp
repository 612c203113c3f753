/*
 * Renders the program's compiled-in pictures offscreen and checks the result rather than the
 * files. The page pictures run through one parameterized test, which compares each view box with
 * its layout box and then samples painted pixels. The application icon, the signal state images
 * and the signal descriptions have tests of their own.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "tesmar/resources/artwork.h"

namespace tesmar {
namespace {

// A picture's resource path and the size of its box on the page, in dialog units.
struct Picture {
    const char* path;
    int widthUnits;
    int heightUnits;
};

// Pixels per dialog unit of the layouts' 8-point font (6 x 13 base units).
constexpr double kPixelsPerUnitX = 6.0 / 4;
// A dialog unit is a quarter of the base width across and an eighth of the base height down, so
// units are not square and a box's proportions must be worked out in pixels.
constexpr double kPixelsPerUnitY = 13.0 / 8;

// GoogleTest finds this by argument lookup and names a failing parameter by its path instead of
// dumping the struct's bytes.
void PrintTo(const Picture& p, std::ostream* out) {
    *out << p.path;
}

class ArtworkTest : public ::testing::TestWithParam<Picture> {};

TEST_P(ArtworkTest, LoadsAndFitsItsBoxOnThePage) {
    QSvgRenderer renderer{QString::fromLatin1(GetParam().path)};
    // Stops here on a bad picture, which would have no view box height to divide by below.
    ASSERT_TRUE(renderer.isValid()) << GetParam().path;

    const QRectF box = renderer.viewBoxF();
    const double expected =
        (GetParam().widthUnits * kPixelsPerUnitX) / (GetParam().heightUnits * kPixelsPerUnitY);
    // Only the proportions are compared, since a vector picture scales to any size.
    EXPECT_NEAR(box.width() / box.height(), expected, 0.02) << GetParam().path;

    QImage image(box.size().toSize(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; clearing them makes alpha 0 mean that nothing was
    // painted there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // A picture fills its box: its corners are painted, not left transparent.
    for (const QPoint corner : {QPoint(1, 1), QPoint(image.width() - 2, image.height() - 2)}) {
        EXPECT_EQ(qAlpha(image.pixel(corner)), 255) << GetParam().path;
    }
}

// A 73 x 89 box is 109.5 x 144.625 pixels, a ratio of about 0.757; a 91 x 84 box is 136.5 pixels
// both ways, a ratio of 1.
INSTANTIATE_TEST_SUITE_P(
    Pages, ArtworkTest,
    ::testing::Values(
        Picture{artwork::kIntroPicture, 73, 89}, Picture{artwork::kCompletionPicture, 73, 89},
        Picture{artwork::kInspectionPicture, 91, 84}, Picture{artwork::kInsulationPicture, 91, 84},
        Picture{artwork::kInputCircuitsPicture, 91, 84}, Picture{artwork::kClimatePicture, 91, 84},
        Picture{artwork::kConnectionPicture, 91, 84}, Picture{artwork::kClockPicture, 91, 84},
        Picture{artwork::kInstrumentsPicture, 91, 84}, Picture{artwork::kTriangleDiagram, 91, 84},
        Picture{artwork::kStarDiagram, 91, 84}, Picture{artwork::kDipsDiagram, 91, 84}));

TEST(ApplicationIconTest, RendersAtTheSizesAWindowAsksFor) {
    const QIcon icon(QString::fromLatin1(artwork::kIcon));
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 64}) {
        // QIcon may return a smaller pixmap than asked for, so the width is checked too.
        const QPixmap pixmap = icon.pixmap(size, size);
        ASSERT_FALSE(pixmap.isNull()) << size;
        EXPECT_EQ(pixmap.width(), size);
    }
}

TEST(SignalStateImagesTest, AreSixteenPixelSquaresThatDiffer) {
    QList<QImage> images;
    for (const char* path :
         {artwork::kSignalNotTested, artwork::kSignalPassed, artwork::kSignalFailed}) {
        QSvgRenderer renderer{QString::fromLatin1(path)};
        ASSERT_TRUE(renderer.isValid()) << path;
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 16, 16)) << path;
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        images.append(image);
    }
    // Inequality does not carry over from pair to pair, so all three pairs are compared. The
    // images share size and format, so only their pixels can differ.
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_NE(images[0], images[2]);
}

TEST(ResourcesTest, SignalDescriptionsAreCompiledInBesideThePictures) {
    for (const char* path : {":/signals/signal_300.html", ":/signals/signal_325.html"}) {
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(path))) << path;
    }
}

}  // namespace
}  // namespace tesmar
