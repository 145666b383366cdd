// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/enterpress.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

// Watches one button's keys; it goes with the button.
class EnterPress : public QObject {
public:
    explicit EnterPress(QPushButton *button) : QObject(button), m_button(button)
    {
        setObjectName(QStringLiteral("EnterPress"));
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched != m_button || e->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(e);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        // A button that is neither the default nor auto-default would pass the key on to
        // its window; the key is the button's alone.
        if (!key->isAutoRepeat() && m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QPushButton *m_button;
};

} // namespace

void enterpress::install(QPushButton *button)
{
    new EnterPress(button);
}

QPushButton *enterpress::newButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    install(button);
    return button;
}
