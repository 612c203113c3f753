/*
 * Checks the visual parts of a wizard page, from the size of the title font up to the finished
 * page frame. The painting tests render a widget into an image through Painted and compare exact
 * pixel colours, either at every position or by a search with HasPixel. The frame tests show a
 * real WizardPageFrame, force its layout to run and only then read geometries. Expected sizes come
 * from DialogUnits built on the frame's own font, so the tests hold no pixel sizes that would
 * depend on the installed fonts.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include "tesmar/resources/artwork.h"
#include "tesmar/ui/widgets/dialog_units.h"
#include "tesmar/ui/widgets/title_font.h"
#include "tesmar/ui/widgets/title_underline.h"
#include "tesmar/ui/widgets/warning_text.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {
namespace {

// The product is cut toward zero, neither floored nor rounded. 11 * 1.75 = 19.25 gives 19 and -11
// gives -19, where a floor would give -20; 13 * 1.75 = 22.75 gives 22, where rounding would give
// 23.
TEST(TitleFontTest, HeightTimesOneAndThreeQuartersTruncatedTowardZero) {
    const std::pair<int, int> cases[] = {{-11, -19}, {11, 19},   {-8, -14}, {8, 14},
                                         {13, 22},   {-13, -22}, {4, 7},    {0, 0}};
    for (const auto& [height, title] : cases) {
        EXPECT_EQ(TitleHeight(height), title) << height;
    }
}

TEST(TitleFontTest, EnlargesPixelOrPointSizeAndKeepsTheRest) {
    QFont pixels(QStringLiteral("DejaVu Sans"));
    // A QFont holds its size either in pixels or in points, and the getter of the unit not in use
    // returns -1. Both kinds are therefore enlarged and checked separately.
    pixels.setPixelSize(11);
    pixels.setItalic(true);
    const QFont pixelTitle = TitleFont(pixels);
    EXPECT_EQ(pixelTitle.pixelSize(), 19);
    EXPECT_EQ(pixelTitle.family(), pixels.family());
    EXPECT_TRUE(pixelTitle.italic());

    QFont points(QStringLiteral("DejaVu Sans"));
    points.setPointSizeF(9.75);
    EXPECT_EQ(TitleFont(points).pointSize(), 17);  // 17.06, not 9 * 1.75
    points.setPointSize(8);
    // 8 * 1.75 is exactly 14, so nothing is cut off here.
    EXPECT_EQ(TitleFont(points).pointSize(), 14);
}

TEST(TitleFontTest, AppliesToTheControlsOwnFont) {
    QLabel title(QStringLiteral("Внешний осмотр"));
    QFont font = title.font();
    font.setPixelSize(12);
    title.setFont(font);
    ApplyTitleFont(&title);
    EXPECT_EQ(title.font().pixelSize(), 21);
}

// Paints the widget on white and returns which pixels came out black.
QImage Painted(QWidget& widget) {
    // Pixels of an RGB32 image read back fully opaque, which lets the tests compare them directly
    // with qRgb().
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The empty flags replace the defaults, which would also draw the window background and the
    // child widgets. The white fill thus stays wherever the widget itself paints nothing. An empty
    // region means the whole widget.
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

TEST(TitleUnderlineTest, DrawsOneLineAlongTheTopOrDownTheLeftEdge) {
    struct Case {
        int width;
        int height;
        bool vertical;
    };
    for (const Case c :
         {Case{100, 4, false}, Case{4, 100, true}, Case{10, 10, false}, Case{1, 1, false}}) {
        CMyLine line;
        line.resize(c.width, c.height);
        const QImage image = Painted(line);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // The longer side decides the direction, and a square counts as horizontal: 10x10
                // expects the top row black, while 4x100 expects column 0 black in all 100 rows.
                // Every other pixel must stay white.
                const bool onLine = c.vertical ? x == 0 : y == 0;
                EXPECT_EQ(image.pixel(x, y) == qRgb(0, 0, 0), onLine)
                    << c.width << "x" << c.height << " at " << x << "," << y;
            }
        }
    }
}

// Only an exact match counts, so the blended pixels at the edges of smoothed letters are not taken
// for the colour itself.
bool HasPixel(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

TEST(WarningTextTest, OnlyMarkedTextIsRedOnTheNormalBackground) {
    const QString text =
        QStringLiteral("Внимание!   Снимите высокое напряжение со входов регистратора!");
    QLabel plain(text);
    QLabel warning(text);
    ApplyWarningColour(&warning);

    EXPECT_EQ(warning.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Compared with an untouched label instead of a fixed colour, because the normal background
    // depends on the style's palette.
    EXPECT_EQ(warning.palette().color(QPalette::Window), plain.palette().color(QPalette::Window));
    // The labels are never laid out by a parent, so each is first given the size its text needs;
    // the rendered image then covers the whole text.
    plain.adjustSize();
    warning.adjustSize();
    EXPECT_TRUE(HasPixel(Painted(warning), qRgb(255, 0, 0)));
    EXPECT_FALSE(HasPixel(Painted(plain), qRgb(255, 0, 0)));
}

TEST(DialogUnitsTest, ScaleWithTheFont) {
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(10);
    QFont large(small);
    large.setPixelSize(20);
    const DialogUnits smallUnits(small);
    const DialogUnits largeUnits(large);
    EXPECT_GT(smallUnits.X(358), 0);
    // Twice the font size should give about twice the width. The bound of one and a half leaves
    // room for the rounding of letter widths.
    EXPECT_GT(largeUnits.X(358), smallUnits.X(358) * 3 / 2);
    // Eight vertical units make up one font height.
    EXPECT_EQ(smallUnits.Y(8), QFontMetrics(small).height());
    EXPECT_EQ(smallUnits.X(0), 0);
}

TEST(WizardPageFrameTest, PictureTitleUnderlineAndContentInTheLayoutsOrder) {
    WizardPageFrame frame(QStringLiteral("Внешний осмотр"),
                          {artwork::kInspectionPicture, QSize(91, 84), 96});
    auto* content = new QLabel(QStringLiteral("content"));
    frame.ContentArea()->addWidget(content);
    auto* side = new QLabel(QStringLiteral("side"));
    frame.SideArea()->addWidget(side);
    auto* bottom = new QLabel(QStringLiteral("bottom"));
    frame.BottomArea()->addWidget(bottom);
    frame.resize(WizardPageSize(frame.font()));
    frame.show();
    // Runs the pending layout at once, so that the geometries read below are final.
    frame.layout()->activate();

    const DialogUnits units(frame.font());
    EXPECT_EQ(WizardPageSize(frame.font()), units.Size(358, 200));
    // The contents rectangle leaves out the border, so the sunken frame comes on top of the 91 by
    // 84 units.
    EXPECT_EQ(frame.Picture()->contentsRect().size(), units.Size(91, 84));
    EXPECT_EQ(frame.Picture()->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(frame.Title()->font().pointSize(), TitleFont(frame.font()).pointSize());

    const QRect picture = frame.Picture()->geometry();
    const QRect title = frame.Title()->geometry();
    const QRect underline = frame.Underline()->geometry();
    EXPECT_EQ(picture.topLeft(), QPoint(0, 0));
    // QRect::right() and bottom() name the last column and row inside the rectangle: a box at 0
    // that is 100 wide has its right at 99.
    EXPECT_GE(title.left(), picture.right());
    EXPECT_EQ(underline.left(), title.left());
    EXPECT_GT(underline.top(), title.top());
    EXPECT_GT(content->geometry().top(), underline.top());
    EXPECT_EQ(content->geometry().left(), title.left());
    // geometry() is relative to a widget's parent, so the side label is first mapped into the
    // frame's coordinates to be comparable with the picture and the title.
    const QRect sideInFrame(side->mapTo(&frame, QPoint(0, 0)), side->size());
    EXPECT_GT(sideInFrame.top(), picture.bottom());
    EXPECT_LT(sideInFrame.right(), title.left());
    EXPECT_EQ(sideInFrame.width(), picture.width()) << "the picture's column";
    EXPECT_GT(bottom->geometry().top(), sideInFrame.bottom());
    EXPECT_GT(bottom->geometry().top(), content->geometry().bottom());
    EXPECT_EQ(bottom->geometry().left(), picture.left());
    EXPECT_GT(bottom->geometry().right(), title.left()) << "across the whole page";

    // The picture was drawn, not left as an empty box.
    const QImage drawn = frame.Picture()->pixmap().toImage();
    EXPECT_FALSE(drawn.isNull());
    EXPECT_TRUE(drawn.pixel(drawn.width() / 2, drawn.height() / 2) != qRgb(255, 255, 255) ||
                drawn.pixel(2, 2) != qRgb(255, 255, 255));
}

TEST(WizardPageFrameTest, AMissingPictureLeavesAnEmptyBoxAtTheTopLeft) {
    WizardPageFrame frame(QStringLiteral("x"),
                          {QStringLiteral(":/no/such.svg"), QSize(73, 89), 104});
    // Twice the minimum leaves room to spare, so the box must hold its size and its corner without
    // the layout stretching or centring it.
    frame.resize(frame.minimumSize() * 2);
    frame.show();
    frame.layout()->activate();
    const DialogUnits units(frame.font());
    EXPECT_EQ(frame.Picture()->contentsRect().size(), units.Size(73, 89));
    EXPECT_EQ(frame.Picture()->geometry().topLeft(), QPoint(0, 0));
}

}  // namespace
}  // namespace tesmar
