#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tesmar {

class CMyLine;

// Where the parts of a page sit, in the dialog units of the page layouts (358 x 200 units).
struct PageGeometry {
    QString picture;            // resource path of the page's picture (tesmar/resources/artwork.h)
    QSize pictureSize{91, 84};  // the picture's box
    int titleLeft = 96;         // left edge of the title column
};

// The room every wizard page has, 358 x 200 dialog units of the font: the sheet keeps this one
// size from the first page to the last, so a page lays itself out within it.
QSize WizardPageSize(const QFont& font);

// The common look of a wizard page: the picture with a sunken edge at the top left, the title in
// the title font with its underline to the right of it, and three areas for the page's own
// controls: below the underline (the content), below the picture and as wide as it (the side)
// and across the whole page below both (the bottom, e.g. a table).
class WizardPageFrame : public QWidget {
    Q_OBJECT

public:
    WizardPageFrame(const QString& title, const PageGeometry& geometry, QWidget* parent = nullptr);

    QLabel* Title() const { return title_; }
    CMyLine* Underline() const { return underline_; }
    QLabel* Picture() const { return picture_; }
    QVBoxLayout* ContentArea() const { return content_; }
    QVBoxLayout* SideArea() const { return side_; }
    QVBoxLayout* BottomArea() const { return bottom_; }

private:
    QLabel* picture_;
    QLabel* title_;
    CMyLine* underline_;
    QVBoxLayout* content_;
    QVBoxLayout* side_;
    QVBoxLayout* bottom_;
};

}  // namespace tesmar
