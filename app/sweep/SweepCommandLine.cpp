/*
 * Parses quorvel-sweep's arguments into a request: usage, version, a refusal with its message, or
 * a sweep with its options. SweepRequestOf registers every option with QCommandLineParser. It then
 * checks them in a fixed order: parse errors, stray positional arguments, help, version, format,
 * textfile, watch with its companions, and check with its thresholds. It returns the first refusal
 * it meets. SweepVersion and SweepUsage give the fixed texts for the other two kinds.
 */
#include "app/sweep/SweepCommandLine.h"

#include <QCommandLineParser>
#include <array>
#include <utility>

namespace {

// The reasons carry no newline, so this hint holds the only one. A refusal is therefore one line:
// the prefix, the reason, then this hint.
const QString UsageHint = QStringLiteral("使い方は quorvel-sweep --help で表示します。\n");

QString Refusal(const QString &reason) { return QStringLiteral("quorvel-sweep: ") + reason + UsageHint; }

// A refusal leaves its options default-constructed.
TSweepRequest Refused(const QString &reason) { return {TSweepRequest::TKind::Refused, {}, Refusal(reason)}; }

std::optional<TSweepFormat> FormatOf(const QString &name)
{
    // Names are compared exactly, so "JSON" or "Text" is refused.
    static const std::array<std::pair<const char *, TSweepFormat>, 4> formats{
        {{"text", TSweepFormat::Text},
         {"csv", TSweepFormat::Csv},
         {"json", TSweepFormat::Json},
         {"prometheus", TSweepFormat::Prometheus}}};
    for (const auto &[known, format] : formats)
        if (name == QLatin1String(known))
            return format;
    return std::nullopt;
}

// A day at most: a longer pause is a job for cron.
constexpr int MaxWatchSeconds = 86400;

// Digits alone, from 1 to a day.
std::optional<int> WatchSecondsOf(const QString &text)
{
    // Digits are checked before toInt so that a sign, as in "+5" or "-5", is refused here. Empty
    // text fails too.
    bool digits = !text.isEmpty();
    for (const QChar c : text)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool ok = false;
    // ok stays false when the digits overflow an int, for example "99999999999". The range test
    // then refuses 0 and 86401.
    const int seconds = digits ? text.toInt(&ok) : 0;
    if (!ok || seconds < 1 || seconds > MaxWatchSeconds)
        return std::nullopt;
    return seconds;
}

// The argument that spelled the option the parser did not know: "-platform"
// for "platform".
QString ArgumentNaming(const QStringList &arguments, const QString &name)
{
    for (const QString &argument : arguments) {
        // The text before any "=" is the option's spelling, so "-platform=xcb" gives "-platform".
        // One leading dash or two is stripped before the name is compared.
        QString spelled = argument.section(QLatin1Char('='), 0, 0);
        if (spelled.startsWith(QLatin1Char('-')) &&
            spelled.mid(spelled.startsWith(QStringLiteral("--")) ? 2 : 1) == name)
            return spelled;
    }
    // If no argument matches, the bare name the parser gave is used.
    return name;
}

} // namespace

TSweepRequest SweepRequestOf(const QStringList &arguments)
{
    QCommandLineParser parser;
    // One dash and a word is a word, so that Qt's own -platform and the like
    // are named as given.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption controlFile(QStringLiteral("control-file"), {}, QStringLiteral("PATH"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("FORMAT"));
    const QCommandLineOption check(QStringLiteral("check"));
    const QCommandLineOption warning({QStringLiteral("w"), QStringLiteral("warning")}, {}, QStringLiteral("RTA,PL%"));
    const QCommandLineOption critical({QStringLiteral("c"), QStringLiteral("critical")}, {}, QStringLiteral("RTA,PL%"));
    const QCommandLineOption watch(QStringLiteral("watch"), {}, QStringLiteral("SECONDS"));
    const QCommandLineOption onChange(QStringLiteral("on-change"), {}, QStringLiteral("COMMAND"));
    const QCommandLineOption textfile(QStringLiteral("textfile"), {}, QStringLiteral("PATH"));
    parser.addOptions({help, version, controlFile, format, check, warning, critical, watch, onChange, textfile});

    // parse treats the first element as the program name, so one is prepended.
    if (!parser.parse(QStringList{QStringLiteral("quorvel-sweep")} + arguments)) {
        // An unknown option is reported first. Any other parse failure is reported as a missing
        // value and names the last argument.
        if (!parser.unknownOptionNames().isEmpty())
            return Refused(QStringLiteral("引数 %1 は使えません。")
                               .arg(ArgumentNaming(arguments, parser.unknownOptionNames().front())));
        return Refused(QStringLiteral("引数 %1 には値が要ります。").arg(arguments.back()));
    }
    if (!parser.positionalArguments().isEmpty())
        return Refused(QStringLiteral("引数 %1 は使えません。").arg(parser.positionalArguments().front()));
    // Help comes before version, and both come before any value check. For example, "--help
    // --format bad" gives the usage, not a refusal.
    if (parser.isSet(help))
        return {TSweepRequest::TKind::Usage, {}, {}};
    if (parser.isSet(version))
        return {TSweepRequest::TKind::Version, {}, {}};

    TSweepOptions options;
    // When the option is absent, ControlFile keeps whatever TSweepOptions holds by default.
    if (parser.isSet(controlFile))
        options.ControlFile = parser.value(controlFile);
    if (parser.isSet(format)) {
        const auto chosen = FormatOf(parser.value(format));
        if (!chosen)
            return Refused(QStringLiteral("形式 %1 はありません。--format には text、csv、json、prometheus "
                                          "のいずれかを指定します。")
                               .arg(parser.value(format)));
        // Format must be set before the watch branch reads it. For example, "--format csv --watch
        // 5" is refused there.
        options.Format = *chosen;
    }
    if (parser.isSet(textfile))
        options.Textfile = parser.value(textfile);
    if (parser.isSet(watch)) {
        // An invalid value leaves WatchSeconds empty, and the refusal below relies on that.
        options.WatchSeconds = WatchSecondsOf(parser.value(watch));
        if (!options.WatchSeconds)
            return Refused(QStringLiteral("--watch の値 %1 は使えません。1 から %2 までの整数（秒）を指定します。")
                               .arg(parser.value(watch))
                               .arg(MaxWatchSeconds));
        // A table or an exposition in the middle of the event lines would
        // break a reader of either.
        if (options.Format != TSweepFormat::Text && options.Format != TSweepFormat::Json)
            return Refused(QStringLiteral("--watch では --format に text か json を指定します。"));
        // The check and watch conflict is tested inside this branch, so --check without --watch
        // goes on to the check branch below.
        if (parser.isSet(check))
            return Refused(QStringLiteral("--check と --watch は同時に使えません。"));
        // The value is empty when --on-change is absent. A value of only spaces is refused because
        // it trims to empty.
        options.OnChange = parser.value(onChange);
        // sh -c with nothing to run succeeds for every change and does nothing.
        if (parser.isSet(onChange) && options.OnChange.trimmed().isEmpty())
            return Refused(QStringLiteral("--on-change のコマンドが空です。"));
    } else if (parser.isSet(onChange)) {
        return Refused(QStringLiteral("--on-change は --watch と共に使います。"));
    }
    if (parser.isSet(check)) {
        // An explicit "--format text" is refused with --check as well, because only whether
        // --format is present is tested.
        if (parser.isSet(format))
            return Refused(QStringLiteral("--check と --format は同時に使えません。"));
        if (!parser.isSet(warning) || !parser.isSet(critical))
            return Refused(QStringLiteral("--check には -w と -c の両方が要ります。"));
        // Both values are parsed before the loop, so an invalid -w is reported ahead of an invalid
        // -c.
        const auto warn = ThresholdOf(parser.value(warning));
        const auto crit = ThresholdOf(parser.value(critical));
        for (const auto &[given, threshold] : {std::pair{parser.value(warning), warn}, {parser.value(critical), crit}})
            if (!threshold)
                return Refused(QStringLiteral("しきい値 %1 は「応答時間(ms),損失率%」の形で、損失率は 100% "
                                              "までです（例: -w 100.0,20% -c 500.0,60%）。")
                                   .arg(given));
        // Equal figures pass, as in -w 100,20% -c 100,20%. Either figure above its -c counterpart
        // is refused, as in -w 200,10% -c 100,60%.
        if (warn->RtaMs > crit->RtaMs || warn->LossPercent > crit->LossPercent)
            return Refused(QStringLiteral("-w のしきい値 %1 が -c のしきい値 %2 を超えています。")
                               .arg(parser.value(warning), parser.value(critical)));
        options.Check = TCheckThresholds{*warn, *crit};
    } else if (parser.isSet(warning) || parser.isSet(critical)) {
        return Refused(QStringLiteral("-w と -c は --check と共に使います。"));
    }
    return {TSweepRequest::TKind::Sweep, options, {}};
}

// QUORVEL_VERSION is joined to the literal at compile time, so it must expand to a string literal.
QString SweepVersion() { return QStringLiteral("quorvel-sweep " QUORVEL_VERSION "\n"); }

QString SweepUsage()
{
    return QStringLiteral(
        "使い方: quorvel-sweep [--control-file PATH] [--format text|csv|json|prometheus] [--textfile PATH]\n"
        "       quorvel-sweep [--control-file PATH] --check -w RTA,PL% -c RTA,PL% [--textfile PATH]\n"
        "       quorvel-sweep [--control-file PATH] --watch SECONDS [--format text|json] [--on-change COMMAND]\n"
        "                     [--textfile PATH]\n"
        "       quorvel-sweep --help | --version\n"
        "コントロールファイル（既定はカレントディレクトリの quorvel.ini）を Quorvel のウィンドウと同じく\n"
        "読み込み、ホストへの Ping を一度（--watch では繰り返し）実行して、結果を標準出力に書きます。\n"
        "コントロールファイルは書き換えません。ウィンドウがメッセージボックスで示すエラーとメッセージは\n"
        "標準エラー出力に書きます。\n"
        "\n"
        "  --control-file PATH  読み込むコントロールファイル。\n"
        "  --format text        ホスト一覧（成功、回数、メッセージ、ホスト、備考）をタブ区切りで（既定）。\n"
        "  --format csv         ホストごとの送信数、応答数、損失率、応答時間（最小、平均、最大、ms）、TTL、\n"
        "                       解決したアドレス、メッセージを CSV（RFC 4180）で。\n"
        "  --format json        同じ内容に開始時刻と設定を加えた JSON 文書で。\n"
        "  --format prometheus  Prometheus のテキスト形式で（node_exporter の textfile collector 向け）。\n"
        "  --check -w RTA,PL% -c RTA,PL%\n"
        "                       監視プラグインとして動きます（check_ping と同じしきい値: 平均応答時間 ms、\n"
        "                       損失率 %。どちらかがしきい値以上で WARNING、CRITICAL）。状態の行と\n"
        "                       パフォーマンスデータを書き、0 OK、1 WARNING、2 CRITICAL、3 UNKNOWN で終了します。\n"
        "  --textfile PATH      Ping のたびに、Prometheus のテキスト形式を PATH に書きます。一時ファイルを\n"
        "                       rename で置き換えるので、node_exporter の textfile collector は書きかけを\n"
        "                       読みません。新しいファイルは 0644 です。書けないときは標準エラー出力に書き\n"
        "                       （--watch では同じエラーを続けて繰り返しません）、続けます。\n"
        "  --watch SECONDS      SECONDS 秒（1 から 86400 までの整数）ごとに、前回の開始から数えて Ping を\n"
        "                       繰り返し、状態が変わったホストごとに 1 行を書きます。状態は up（すべて応答）、\n"
        "                       degraded（一部）、down（応答なし）、unknown（名前を解決できない）で、最初の\n"
        "                       Ping は比較の基準です。--format text（既定）では時刻（UTC）、ホスト、備考、\n"
        "                       「旧 → 新」をタブ区切りで、--format json では 1 行に 1 つの JSON（time、host、\n"
        "                       note、old、new、row）を書きます。csv と prometheus は使えません。\n"
        "  --on-change COMMAND  --watch で状態が変わるたびに、ホストごとに COMMAND を /bin/sh -c で実行します。\n"
        "                       変化は環境変数 QUORVEL_HOST、QUORVEL_NOTE、QUORVEL_OLD_STATE、\n"
        "                       QUORVEL_NEW_STATE、QUORVEL_TIME、QUORVEL_ROW で渡し、COMMAND には埋め込み\n"
        "                       ません。同時に 4 つまで実行し、終了時に実行中のものは終わらせます。\n"
        "  --version            版を表示します。\n"
        "  --help               この説明を表示します。\n"
        "\n"
        "ホストと備考は UTF-8 で書き、備考などの制御文字は空白にします（JSON と --watch の行ではエスケープします）。\n"
        "終了ステータスは（--check のときを除き）、失敗した Ping がなければ 0、一部が失敗すれば 1、\n"
        "ホストがないか成功した Ping がひとつもなければ（Ping の回数が 0 のときも）2、コントロール\n"
        "ファイルがないか読めないか値が正しくないとき、引数が正しくないとき、ICMP を使えないとき、または\n"
        "スレッドやファイルの上限のため Ping できなかったホストがあるときは 3 です。SIGTERM、SIGHUP、\n"
        "SIGINT を受けると Ping を止め、何も書かずにそのシグナルで終了します。\n"
        "--watch は SIGTERM、SIGHUP、SIGINT を受けると Ping か待ちをすぐに止めて 0 で終了し（systemd には\n"
        "正常な停止です）、コントロールファイルが読めないときや ICMP を使えないときは 3 で終了します。\n");
}
