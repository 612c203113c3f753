#include "tesmar/ui/widgets/wizard_page_frame.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <algorithm>

#include "tesmar/ui/widgets/dialog_units.h"
#include "tesmar/ui/widgets/title_font.h"
#include "tesmar/ui/widgets/title_underline.h"

namespace tesmar {

namespace {

// The page's whole area in dialog units.
constexpr int kPageWidth = 358;
constexpr int kPageHeight = 200;

// Renders the vector picture at the box's size and the screen's pixel ratio, so it stays
// sharp; a page without a picture, or one that cannot be read, shows an empty box rather than
// failing.
QPixmap RenderPicture(const QString& resource, QSize size, qreal pixelRatio) {
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::white);
    if (resource.isEmpty()) {
        return pixmap;
    }
    QSvgRenderer renderer(resource);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return pixmap;
}

}  // namespace

QSize WizardPageSize(const QFont& font) {
    return DialogUnits(font).Size(kPageWidth, kPageHeight);
}

WizardPageFrame::WizardPageFrame(const QString& title, const PageGeometry& geometry,
                                 QWidget* parent)
    : QWidget(parent),
      picture_(new QLabel(this)),
      title_(new QLabel(title, this)),
      underline_(new CMyLine(this)),
      content_(new QVBoxLayout),
      side_(new QVBoxLayout),
      bottom_(new QVBoxLayout) {
    const DialogUnits units(font());

    const QSize pictureSize =
        units.Size(geometry.pictureSize.width(), geometry.pictureSize.height());
    picture_->setObjectName(QStringLiteral("picture"));
    picture_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture_->setLineWidth(1);
    picture_->setPixmap(RenderPicture(geometry.picture, pictureSize, devicePixelRatioF()));
    const int edge = 2 * picture_->frameWidth();
    picture_->setFixedSize(pictureSize + QSize(edge, edge));

    title_->setObjectName(QStringLiteral("title"));
    title_->setWordWrap(true);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ApplyTitleFont(title_);

    // Controls of a page keep a few units apart (nested layouts take the spacing of these).
    const int spacing = units.Y(3);
    for (QVBoxLayout* area : {content_, side_, bottom_}) {
        area->setSpacing(spacing);
    }

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(title_);
    right->addWidget(underline_);
    right->addSpacing(spacing);
    right->addLayout(content_, 1);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(
        std::max(units.X(geometry.titleLeft - geometry.pictureSize.width()), 0));
    grid->setVerticalSpacing(spacing);
    grid->addWidget(picture_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    // The side area is the picture's column: what stands there is as wide as the picture.
    auto* side = new QWidget(this);
    side->setFixedWidth(picture_->width());
    side->setLayout(side_);
    side_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(side, 1, 0);
    grid->addLayout(right, 0, 1, 2, 1);
    grid->addLayout(bottom_, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

}  // namespace tesmar
