#pragma once

#include "features/newsletters/models/newsletter_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class NewslettersHolder;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class Registry;

class NewsletterListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, ReadRole };
    using QAbstractListModel::QAbstractListModel;
    void setNewsletters(const QList<NewsletterModel>& list);
    const QList<NewsletterModel>& newsletters() const { return _list; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<NewsletterModel> _list;
};

// One newsletter of the list: unread ones tinted, with a bold title and a blue dot; read ones
// outlined in grey. The preview and the date under the title, a chevron at the end. Every text
// is drawn as plain text.
class NewsletterTile final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setColors(const QColor& tint, const QColor& text);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor _tint = QColor(0x5B, 0x4E, 0xE8);
    QColor _text = Qt::black;
};

// The screen of "/newsletters" (`NewsletterListScreen`).
class NewsletterListScreen final : public QWidget {
    Q_OBJECT

public:
    explicit NewsletterListScreen(Registry& registry, QWidget* parent = nullptr);

    QListView* list() const { return _list; }
    NewsletterListModel* model() const { return _model; }
    QWidget* shownState() const;
    QWidget* errorState() const { return _errorPage; }
    QLabel* emptyLabel() const { return _empty; }
    QPushButton* retryButton() const { return _retry; }
    // Where opening a newsletter goes; by default the newsletter's route on top of the list.
    void setOpener(std::function<void(const QString& id)> open) { _open = std::move(open); }
    static QString routeOf(const QString& newsletterId);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void applyColors();
    void retranslate();
    void open(const QModelIndex& index);

    Registry& _registry;
    QPointer<NewslettersHolder> _holder;
    QLabel* _title;
    QStackedWidget* _stack;
    QWidget* _loading;
    // Set while the error view is built, so it comes before it.
    QPushButton* _retry;
    QWidget* _errorPage;
    QLabel* _empty;
    QListView* _list;
    NewsletterListModel* _model;
    NewsletterTile* _tile;
    std::function<void(const QString&)> _open;
};
