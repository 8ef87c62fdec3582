#pragma once

#include "core/providers/registry.h"

#include <QAbstractButton>
#include <QWidget>

class PlainTextLabel;
class ThemedSvgIcon;
class QHBoxLayout;

// One language of the page: its native name, with a tick while it is the current language.
class LanguageRow final : public QAbstractButton {
    Q_OBJECT

public:
    LanguageRow(Registry& registry, const QString& code, const QString& name, QWidget* parent = nullptr);
    QString code() const { return m_code; }
    bool isCurrent() const { return m_current; }
    // The tick's icon while the row is current, else nullptr.
    ThemedSvgIcon* tick() const { return m_tick; }
    void refresh(bool current, const QColor& textColor, const QColor& successColor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Registry& m_registry;
    QString m_code;
    QString m_plainName;
    bool m_current = false;
    PlainTextLabel* m_name;
    QColor m_textColor;
    ThemedSvgIcon* m_tick = nullptr;
    QHBoxLayout* m_row;
};

// The language page: the seven interface languages; a tap makes one current, switches every
// text to it and saves it.
class LanguagePage final : public QWidget {
    Q_OBJECT

public:
    explicit LanguagePage(Registry& registry, QWidget* parent = nullptr);
    QList<LanguageRow*> rows() const { return m_rows; }
    QAbstractButton* backButton() const { return m_back; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose(const QString& code);
    void refresh();
    void setTitle();

    Registry& m_registry;
    QList<LanguageRow*> m_rows;
    QAbstractButton* m_back;
    bool m_shown = false;
};
