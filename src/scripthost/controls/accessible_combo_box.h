// The combo box of script controls and how screen readers find it. The
// toolkit's own accessible combo box on Linux gives its current item as its
// name, so a reader announces the item where the field's name belongs and
// never reads a value. Ours is named like every other field a script makes
// (accessible_name.h) and gives its current item as its value and its text.
#pragma once

#include <QComboBox>

namespace qv {

class NamedComboBox : public QComboBox {
    Q_OBJECT
public:
    // The first one made installs the accessible interface's factory.
    explicit NamedComboBox(QWidget* parent = nullptr);
};

} // namespace qv
