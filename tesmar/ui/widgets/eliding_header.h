#pragma once

#include <QHeaderView>

namespace tesmar {

// A list's column header whose titles end in "…" where their column is too narrow for them,
// rather than being cut off unseen (the header's own elide mode goes unused by Qt 6).
class ElidingHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit ElidingHeader(QWidget* parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};

}  // namespace tesmar
