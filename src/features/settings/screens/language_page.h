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
    QString code() const { return _code; }
    bool isCurrent() const { return _current; }
    // The tick's icon while the row is current, else nullptr.
    ThemedSvgIcon* tick() const { return _tick; }
    // `ground` is what the row lies on, for its tick to read there.
    void refresh(bool current, const QColor& textColor, const QColor& successColor, const QColor& ground);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Registry& _registry;
    QString _code;
    QString _plainName;
    bool _current = false;
    PlainTextLabel* _name;
    QColor _textColor;
    ThemedSvgIcon* _tick = nullptr;
    QHBoxLayout* _row;
};

// The language page: the seven interface languages; a tap makes one current, switches every
// text to it and saves it.
class LanguagePage final : public QWidget {
    Q_OBJECT

public:
    explicit LanguagePage(Registry& registry, QWidget* parent = nullptr);
    QList<LanguageRow*> rows() const { return _rows; }
    QAbstractButton* backButton() const { return _back; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose(const QString& code);
    void refresh();
    void setTitle();

    Registry& _registry;
    QList<LanguageRow*> _rows;
    QAbstractButton* _back;
    bool _shown = false;
};
