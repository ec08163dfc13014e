// Line lists: splitting text into lines and joining them with CR LF.
#include "platform/files/StringList.h"

#include <QTest>

class TestStringList : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs raw bytes with the lines SetText must yield; CR LF, a lone LF and a lone CR
    // each end a line.
    void splitsLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArrayList>("lines");

        QTest::newRow("empty") << QByteArray() << QByteArrayList{};
        QTest::newRow("one line, no break") << QByteArray("a") << QByteArrayList{"a"};
        QTest::newRow("final break adds no line") << QByteArray("a\r\n") << QByteArrayList{"a"};
        // Unlike the row above, a break with nothing before it still gives one line, an empty one.
        QTest::newRow("a break alone") << QByteArray("\r\n") << QByteArrayList{""};
        QTest::newRow("CR LF, LF, CR") << QByteArray("a\r\nb\nc\rd") << QByteArrayList{"a", "b", "c", "d"};
        // LF then CR is not one pair: each ends a line, leaving an empty line between a and b.
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QByteArrayList{"a", "", "b"};
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArrayList{"a", "", "b"};
        QTest::newRow("empty lines kept") << QByteArray("\n\na\n\n") << QByteArrayList{"", "", "a", ""};
        // The length 9 keeps the bytes after the NUL in the array, yet SetText stops at the NUL,
        // so c and d never appear.
        QTest::newRow("NUL ends the text") << QByteArray("a\r\nb\0c\r\nd", 9) << QByteArrayList{"a", "b"};
        QTest::newRow("NUL first") << QByteArray("\0a", 2) << QByteArrayList{};
        QTest::newRow("8-bit bytes kept")
            << QByteArray("\x94\xF5\x8Dl\r\n\xB7\xAC") << QByteArrayList{"\x94\xF5\x8Dl", "\xB7\xAC"};
    }

    void splitsLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, lines);

        platform::TStringList list;
        // This entry must not survive SetText, which replaces the list rather than adding to it.
        list.Add("left over");
        list.SetText(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        QByteArrayList got;
        for (int i = 0; i < list.Count(); ++i)
            got << QByteArray::fromStdString(list[i]);
        QCOMPARE(got, lines);
    }

    void joinsWithCrLf()
    {
        platform::TStringList list;
        QCOMPARE(list.Text(), std::string());
        list.Add("a");
        list.Add("");
        list.Add("b");
        // Each line, whether empty or last, gets its own CR LF.
        QCOMPARE(list.Text(), std::string("a\r\n\r\nb\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestStringList)
#include "tst_stringlist.moc"
