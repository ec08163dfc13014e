/*
 * Tests the code page 932 conversions: FromCp932 turns bytes into a QString, ToCp932 turns text
 * into bytes, and Cp932CanHold and FirstUnstorable tell whether text fits. Each test slot is fed
 * rows by its _data twin. Round-trip rows must convert exactly both ways. JIS-form rows encode to
 * the same bytes as the code page's own forms and decode to those forms. Refused rows give where
 * the first unstorable character starts and how long it is, in UTF-16 units.
 */
#include "platform/text/Cp932.h"

#include <QTest>

using platform::Cp932CanHold;
using platform::FirstUnstorable;
using platform::FromCp932;
using platform::ToCp932;

class TestCp932 : public QObject {
    Q_OBJECT

private slots:
    void mapsTextAndBytesBothWays_data();
    void mapsTextAndBytesBothWays();
    void storesJisFormsAsItsOwn_data();
    void storesJisFormsAsItsOwn();
    void refusesTextOutsideTheCodePage_data();
    void refusesTextOutsideTheCodePage();
};

void TestCp932::mapsTextAndBytesBothWays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    // The ASCII backslash and tilde keep their single bytes both ways; the refused yen sign row
    // below shows U+00A5 has no byte of its own.
    QTest::newRow("backslash is 0x5C") << QStringLiteral("C:\\") << QByteArray("C:\x5C");
    QTest::newRow("tilde is 0x7E") << QStringLiteral("~") << QByteArray("\x7E");
    QTest::newRow("full-width tilde") << QString(QChar(0xFF5E)) << QByteArray("\x81\x60");
    QTest::newRow("full-width backslash") << QString(QChar(0xFF3C)) << QByteArray("\x81\x5F");
    QTest::newRow("not sign") << QString(QChar(0xFFE2)) << QByteArray("\x81\xCA");
    QTest::newRow("NEC circled digit") << QString(QChar(0x2460)) << QByteArray("\x87\x40");
    QTest::newRow("half-width katakana") << QStringLiteral("ｷｬﾝｾﾙ") << QByteArray("\xB7\xAC\xDD\xBE\xD9");
    QTest::newRow("kanji and ideographic space") << QStringLiteral("備　考") << QByteArray("\x94\xF5\x81\x40\x8D\x6C");
    QTest::newRow("katakana") << QStringLiteral("ホスト") << QByteArray("\x83\x7A\x83\x58\x83\x67");
    // Lengths are given explicitly so the NUL stays inside both values; this checks that neither
    // direction stops at a zero unit.
    QTest::newRow("embedded NUL") << QString::fromUtf16(u"a\0b", 3) << QByteArray("a\0b", 3);
}

void TestCp932::mapsTextAndBytesBothWays()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    // Both directions are checked on every row, so a mapping that only works one way fails here.
    QCOMPARE(FromCp932(bytes.toStdString()), text);
    QCOMPARE(QByteArray::fromStdString(ToCp932(text)), bytes);
    QVERIFY(Cp932CanHold(text));
}

void TestCp932::storesJisFormsAsItsOwn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");

    // Encoding is many-to-one: this wave dash and the full-width tilde row above share bytes 81
    // 60, so decoding gives back the tilde, not what was typed.
    QTest::newRow("wave dash") << QString(QChar(0x301C)) << QByteArray("\x81\x60") << QString(QChar(0xFF5E));
    QTest::newRow("double vertical line") << QString(QChar(0x2016)) << QByteArray("\x81\x61") << QString(QChar(0x2225));
    QTest::newRow("minus sign") << QString(QChar(0x2212)) << QByteArray("\x81\x7C") << QString(QChar(0xFF0D));
    QTest::newRow("cent sign") << QString(QChar(0x00A2)) << QByteArray("\x81\x91") << QString(QChar(0xFFE0));
    QTest::newRow("pound sign") << QString(QChar(0x00A3)) << QByteArray("\x81\x92") << QString(QChar(0xFFE1));
    QTest::newRow("not sign") << QString(QChar(0x00AC)) << QByteArray("\x81\xCA") << QString(QChar(0xFFE2));
    // Checks the same substitutions inside a longer string, next to kanji and a code page form
    // that already maps to the same bytes.
    QTest::newRow("among kanji and the code page's own forms")
        << QStringLiteral("東京〜大阪～−5")
        << QByteArray("\x93\x8C\x8B\x9E\x81\x60\x91\xE5\x8D\xE3\x81\x60\x81\x7C"
                      "5")
        << QStringLiteral("東京～大阪～－5");
}

// The JIS forms that Linux input methods type are stored as the code page's
// bytes for them, and read back as the code page's own forms.
void TestCp932::storesJisFormsAsItsOwn()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);

    // Both checks must accept the text; an empty result from FirstUnstorable means every character
    // fits.
    QVERIFY(Cp932CanHold(typed));
    QVERIFY(!FirstUnstorable(typed));
    QCOMPARE(QByteArray::fromStdString(ToCp932(typed)), bytes);
    QCOMPARE(FromCp932(bytes.toStdString()), readBack);
}

void TestCp932::refusesTextOutsideTheCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("first");  // where the first unstorable character starts
    QTest::addColumn<qsizetype>("length"); // in UTF-16 units

    // The emoji is a surrogate pair, so its length is 2 units.
    QTest::newRow("emoji") << QStringLiteral("😀") << qsizetype(0) << qsizetype(2);
    QTest::newRow("emoji among kana") << QStringLiteral("ホスト😀") << qsizetype(3) << qsizetype(2);
    QTest::newRow("hanzi outside JIS") << QStringLiteral("这") << qsizetype(0) << qsizetype(1);
    QTest::newRow("yen sign") << QString(QChar(0x00A5)) << qsizetype(0) << qsizetype(1);
    QTest::newRow("emoji after a wave dash") << QStringLiteral("〜😀〜") << qsizetype(1) << qsizetype(2);
    // Only the first unstorable character is reported: the hanzi at index 1, length 1, not the
    // emoji after it.
    QTest::newRow("the first of two") << QStringLiteral("a这😀") << qsizetype(1) << qsizetype(1);
    // Decodes from the substitute bytes, so only the encoder's error shows it.
    QTest::newRow("replacement character") << QString(QChar(0xFFFD)) << qsizetype(0) << qsizetype(1);
    // A lone surrogate counts as one unstorable unit at its own index.
    QTest::newRow("lone high surrogate") << QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("c") << qsizetype(2)
                                         << qsizetype(1);
    // The unpaired low surrogate is reported alone, with length 1, and is not merged with the
    // valid pair that follows it.
    QTest::newRow("lone low surrogate before a pair")
        << QChar(0xDC00) + QStringLiteral("😀") << qsizetype(0) << qsizetype(1);
}

void TestCp932::refusesTextOutsideTheCodePage()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, first);
    QFETCH(qsizetype, length);

    QVERIFY(!Cp932CanHold(text));
    // The result is tested for presence before Start and Length are read.
    const auto character = FirstUnstorable(text);
    QVERIFY(character);
    QCOMPARE(character->Start, first);
    QCOMPARE(character->Length, length);
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestCp932)
#include "tst_cp932.moc"
