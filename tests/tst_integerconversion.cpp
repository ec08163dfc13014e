/*
 * Tests the integer text conversions: reading decimal and hexadecimal with StrToInt, refusing
 * malformed or out-of-range text with EConvertError, and the message that names the refused text.
 * It also checks that long refused text is shown cut to a fixed length whether it comes as code
 * page 932 bytes or as a QString through TextToInt. Finally it round-trips values through
 * IntToStr. Each private slot pair registers rows in its _data function and checks them in the
 * body.
 */
#include "platform/text/Cp932.h"
#include "platform/text/IntegerConversion.h"
#include "platform/text/TextToInt.h"

#include <QElapsedTimer>
#include <QTest>

using platform::EConvertError;
using platform::IntToStr;
using platform::StrToInt;

class TestIntegerConversion : public QObject {
    Q_OBJECT

private slots:
    void readsIntegers_data();
    void readsIntegers();
    void refusesNonIntegers_data();
    void refusesNonIntegers();
    void namesTheRefusedTextInTheMessage_data();
    void namesTheRefusedTextInTheMessage();
    void longRefusedTextShownCut_data();
    void longRefusedTextShownCut();
    void writesPlainDecimal_data();
    void writesPlainDecimal();
};

void TestIntegerConversion::readsIntegers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("leading spaces") << QByteArray("   42") << 42;
    QTest::newRow("plus sign") << QByteArray("+7") << 7;
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    QTest::newRow("spaces then sign") << QByteArray("  -15") << -15;
    QTest::newRow("decimal maximum") << QByteArray("2147483647") << INT32_MAX;
    QTest::newRow("decimal minimum") << QByteArray("-2147483648") << INT32_MIN;
    // Leading zeros do not count toward overflow: 21 digits still read as INT32_MAX.
    QTest::newRow("decimal leading zeros") << QByteArray("000000000002147483647") << INT32_MAX;
    QTest::newRow("prefix $") << QByteArray("$1f") << 31;
    QTest::newRow("prefix x") << QByteArray("x1F") << 31;
    QTest::newRow("prefix X") << QByteArray("X1f") << 31;
    QTest::newRow("prefix 0x") << QByteArray("0x1F") << 31;
    QTest::newRow("prefix 0X") << QByteArray("0X1f") << 31;
    QTest::newRow("hex digits of both cases") << QByteArray("$aBcDeF") << 0xABCDEF;
    QTest::newRow("spaces then hex") << QByteArray("  $10") << 16;
    QTest::newRow("hex largest positive") << QByteArray("$7FFFFFFF") << INT32_MAX;
    // Hex is read as a 32-bit pattern, so $80000000 wraps to INT32_MIN and FFFFFFFF to -1, while
    // decimal one past the maximum is refused.
    QTest::newRow("hex wraps to minimum") << QByteArray("$80000000") << INT32_MIN;
    QTest::newRow("hex all ones") << QByteArray("0xFFFFFFFF") << -1;
    // Leading zeros are allowed in hex beyond 8 digits, as long as the value fits in 32 bits.
    QTest::newRow("hex leading zeros") << QByteArray("$0000000000FFFFFFFF") << -1;
}

void TestIntegerConversion::readsIntegers()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);

    QCOMPARE(StrToInt(text.toStdString()), value);
}

void TestIntegerConversion::refusesNonIntegers_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("spaces alone") << QByteArray("   ");
    QTest::newRow("minus alone") << QByteArray("-");
    QTest::newRow("plus alone") << QByteArray("+");
    QTest::newRow("two signs") << QByteArray("--1");
    QTest::newRow("space after sign") << QByteArray("- 1");
    // A sign before any hex prefix is refused, as are the next two rows.
    QTest::newRow("minus before $") << QByteArray("-$1");
    QTest::newRow("plus before 0x") << QByteArray("+0x1");
    QTest::newRow("minus before x") << QByteArray("-x1");
    QTest::newRow("$ without digits") << QByteArray("$");
    QTest::newRow("0x without digits") << QByteArray("0x");
    QTest::newRow("X without digits") << QByteArray("  X");
    QTest::newRow("sign after prefix") << QByteArray("$-1");
    QTest::newRow("not a hex digit") << QByteArray("$1G");
    // Nine significant hex digits exceed 32 bits and are refused, unlike the zero-padded row
    // above.
    QTest::newRow("hex over 32 bits") << QByteArray("$100000000");
    QTest::newRow("long hex over 32 bits") << QByteArray("0x1FFFFFFFFFFFFFFFF");
    QTest::newRow("one past maximum") << QByteArray("2147483648");
    QTest::newRow("one past minimum") << QByteArray("-2147483649");
    QTest::newRow("far past maximum") << QByteArray("99999999999999999999999");
    QTest::newRow("trailing space") << QByteArray("12 ");
    QTest::newRow("trailing letter") << QByteArray("12a");
    // Only spaces may lead, so a tab is refused before or after the digits.
    QTest::newRow("leading tab") << QByteArray("\t12");
    QTest::newRow("trailing tab") << QByteArray("12\t");
    // The explicit length of 3 keeps the NUL, and toStdString carries it through, so the text
    // cannot be read as "1".
    QTest::newRow("embedded NUL") << QByteArray("1\0"
                                                "2",
                                                3);
    QTest::newRow("full-width digits") << QByteArray("\x82\x50\x82\x51");
}

void TestIntegerConversion::refusesNonIntegers()
{
    QFETCH(QByteArray, text);

    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToInt(text.toStdString()));
}

void TestIntegerConversion::namesTheRefusedTextInTheMessage_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");

    // The refused text appears exactly as given, spaces included, inside the quotes.
    QTest::newRow("spaces kept") << QByteArray("  12 ") << QByteArray("'  12 ' は整数ではありません");
    // The input is code page 932 bytes, while the expected message is the UTF-8 literal. So the
    // refused text is converted before it is quoted.
    QTest::newRow("code page 932 text") << QByteArray("\x82\x50\x82\x51\x94\xF5\x8D\x6C")
                                        << QByteArray("'１２備考' は整数ではありません");
}

void TestIntegerConversion::namesTheRefusedTextInTheMessage()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);

    try {
        StrToInt(text.toStdString());
        QFAIL("no exception");
    } catch (const platform::Exception &error) {
        // Catching the base type and checking the dynamic type makes a different Exception
        // subclass fail here instead of escaping the test.
        QVERIFY(dynamic_cast<const EConvertError *>(&error));
        QCOMPARE(QByteArray(error.what()), message);
    }
}

void TestIntegerConversion::longRefusedTextShownCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typed"); // into the options dialog, else read from the control file
    QTest::addColumn<QString>("shown");

    const QString sixtyFour(64, QLatin1Char('9'));
    const QString note = QStringLiteral("備考");
    for (const bool typed : {false, true}) {
        const char *from = typed ? "typed" : "read";
        // 64 characters is the longest text shown whole. One more is cut to 64, followed by an
        // ellipsis.
        QTest::addRow("%s: 64 characters shown whole", from) << sixtyFour << typed << sixtyFour;
        QTest::addRow("%s: 65 characters cut to 64", from)
            << sixtyFour + QLatin1Char('x') << typed << sixtyFour + QStringLiteral("…");
        QTest::addRow("%s: 10 MB cut to 64", from)
            << QString(10 * 1000 * 1000, QLatin1Char('9')) << typed << sixtyFour + QStringLiteral("…");
        QTest::addRow("%s: double-byte characters cut by character", from)
            << note.repeated(1000) << typed << note.repeated(32) + QStringLiteral("…");
    }
    // Only the options dialog can be given what code page 932 lacks.
    QTest::newRow("typed: a surrogate pair at the cut stays whole")
        << QString(63, QLatin1Char('9')) + QStringLiteral("😀😀") << true
        << QString(63, QLatin1Char('9')) + QStringLiteral("…");
}

// The message names a long text by its start, so that the error box lays
// out a line, not megabytes.
void TestIntegerConversion::longRefusedTextShownCut()
{
    QFETCH(QString, text);
    QFETCH(bool, typed);
    QFETCH(QString, shown);
    const std::string bytes = platform::ToCp932(text);

    QElapsedTimer timer;
    timer.start();
    try {
        // Typed rows pass the QString to TextToInt; read rows pass the code page 932 bytes to
        // StrToInt.
        typed ? platform::TextToInt(text) : StrToInt(bytes);
        QFAIL("no exception");
    } catch (const EConvertError &error) {
        // The elapsed time is only logged, not asserted, as a record of the 10 MB row.
        qInfo("%lld characters refused in %lld ms", qlonglong(text.size()), timer.elapsed());
        const QString message = QString::fromUtf8(error.what());
        const QString suffix = QStringLiteral("' は整数ではありません");
        QVERIFY(message.startsWith(QLatin1Char('\'')) && message.endsWith(suffix));
        // Strips the leading quote and the suffix. The quote is 1 character, so the length to take
        // is size − 1 − suffix length.
        const QString named = message.mid(1, message.size() - 1 - suffix.size());
        // The limit has 1 added to allow for the ellipsis after a cut.
        QVERIFY2(named.size() <= platform::ShownRefusedLength + 1, qPrintable(QString::number(named.size())));
        QCOMPARE(named, shown);
    }
}

void TestIntegerConversion::writesPlainDecimal_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("zero") << 0 << QByteArray("0");
    QTest::newRow("positive") << 7 << QByteArray("7");
    QTest::newRow("negative") << -7 << QByteArray("-7");
    QTest::newRow("no grouping") << 1000000 << QByteArray("1000000");
    QTest::newRow("maximum") << INT32_MAX << QByteArray("2147483647");
    QTest::newRow("minimum") << INT32_MIN << QByteArray("-2147483648");
}

void TestIntegerConversion::writesPlainDecimal()
{
    QFETCH(int, value);
    QFETCH(QByteArray, text);

    QCOMPARE(QByteArray::fromStdString(IntToStr(value)), text);
    // Reading back what IntToStr writes must give the same value, including INT32_MIN.
    QCOMPARE(StrToInt(IntToStr(value)), value);
}

// Runs the slots without constructing any application object.
QTEST_APPLESS_MAIN(TestIntegerConversion)
#include "tst_integerconversion.moc"
