#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The inputs of a record editor one by one, each with the value it was filled with: what the user
// changed is told from those, a save writes those only, and the record read again after another
// device changed it fills the inputs the user left alone. Values are texts as the form shows them.
class EditorFields {
public:
    using Values = QHash<QString, QString>;

    // `read` gives the input's value as shown; `write` shows a value in it.
    void add(const QString& name, std::function<QString()> read, std::function<void(const QString&)> write);
    // An input whose value is its text (a line edit or a text field).
    template <typename Input> void addText(const QString& name, Input* input) {
        add(
            name, [input] { return input->text(); }, [input](const QString& v) { input->setText(v); });
    }
    bool isEmpty() const { return _fields.isEmpty(); }

    // The inputs as they are now are the unchanged state (after the form was filled, and after a
    // save).
    void keep();
    // Whether any input / the named one differs from the value it was filled with.
    bool changed() const;
    bool changed(const QString& name) const;
    QString value(const QString& name) const;

    // The inputs as they show now, by name; and shown again from such values (what they were
    // filled with stays the unchanged state, so the values shown count as the user's changes).
    Values values() const;
    void show(const Values& values);
    // What each input was filled with (the record as the form last showed it unchanged).
    Values filledValues() const;

    // The record as now stored (`stored`, by name) fills the inputs the user left alone, and is
    // their unchanged state from now on. Returns the names of the inputs the user changed whose
    // stored value changed too: those keep the user's value.
    QStringList refill(const Values& stored);

private:
    struct Field {
        QString name;
        std::function<QString()> read;
        std::function<void(const QString&)> write;
        QString filled;
    };
    const Field* find(const QString& name) const;

    QList<Field> _fields;
};
