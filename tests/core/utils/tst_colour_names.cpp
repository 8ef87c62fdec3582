/*
 * Checks which colour name nearestColourName gives to a fixed set of hex codes. The data slot
 * turns an array of code and name pairs into test rows, and the test slot parses each code into a
 * QColor and compares the answer with the name beside it. A change to how names are chosen should
 * be weighed against the whole table, as many rows sit close to a border between two names.
 */
#include "core/utils/colour_names.h"
#include "support/test_main.h"

// Lets the enum travel as a test column, which QtTest handles through Qt's meta types. It has to
// stand at global scope, ahead of the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(ColourName)

class ColourNamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Swatches of the workspace and timing colours, the pickers' presets and the note papers are
    // read by the name a person would give them.
    void swatchesGetTheNameASeeingPersonWouldGive_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<ColourName>("name");
        // Some rows pin borders. Among greys, #1A1A1A is still Black while #2D2D2D is Grey, and
        // #F5F5F5 is already White. Pale tints keep their hue although they are nearly white:
        // #FFF0F0 is Pink, #FFF0E6 Orange and #FFF9E6 Yellow.
        const struct {
            const char* code;
            ColourName name;
        } rows[] = {{"#000000", ColourName::Black},
                    {"#1A1A1A", ColourName::Black},
                    {"#9E9E9E", ColourName::Grey},
                    {"#607D8B", ColourName::BlueGrey},
                    {"#FFFFFF", ColourName::White},
                    {"#F5F5F5", ColourName::White},
                    {"#F44336", ColourName::Red},
                    {"#B71C1C", ColourName::Red},
                    {"#FF9800", ColourName::Orange},
                    {"#795548", ColourName::Brown},
                    {"#FFEB3B", ColourName::Yellow},
                    {"#FFF9E6", ColourName::Yellow},
                    {"#4CAF50", ColourName::Green},
                    {"#8BC34A", ColourName::LightGreen},
                    {"#009688", ColourName::Teal},
                    {"#00BCD4", ColourName::Cyan},
                    {"#2196F3", ColourName::Blue},
                    {"#0D47A1", ColourName::Blue},
                    {"#F0F8FF", ColourName::Blue},
                    {"#3F51B5", ColourName::Indigo},
                    {"#5B4EE8", ColourName::Indigo},
                    {"#9C27B0", ColourName::Purple},
                    {"#7B1FA2", ColourName::Purple},
                    {"#F0F0FF", ColourName::Purple},
                    {"#E91E63", ColourName::Pink},
                    {"#FFF0F0", ColourName::Pink},
                    // Neighbouring shades a seeing person tells apart.
                    {"#FF5722", ColourName::DeepOrange},
                    {"#FFC107", ColourName::Amber},
                    {"#CDDC39", ColourName::Lime},
                    {"#03A9F4", ColourName::LightBlue},
                    {"#673AB7", ColourName::DeepPurple},
                    {"#FFF0E6", ColourName::Orange},
                    {"#16213E", ColourName::Blue},
                    {"#2D2D2D", ColourName::Grey}};
        // The code doubles as the row's name, so a failure shows which swatch was misnamed.
        for (const auto& row : rows)
            QTest::newRow(row.code) << QString::fromLatin1(row.code) << row.name;
    }
    void swatchesGetTheNameASeeingPersonWouldGive() {
        QFETCH(QString, code);
        QFETCH(ColourName, name);
        QCOMPARE(nearestColourName(QColor(code)), name);
    }
};

TOLVANE_TEST_MAIN(ColourNamesTest)
#include "tst_colour_names.moc"
