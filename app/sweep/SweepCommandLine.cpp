#include "app/sweep/SweepCommandLine.h"

#include <QCommandLineParser>
#include <array>
#include <utility>

namespace {

const QString UsageHint = QStringLiteral("使い方は quorvel-sweep --help で表示します。\n");

QString Refusal(const QString &reason) { return QStringLiteral("quorvel-sweep: ") + reason + UsageHint; }

TSweepRequest Refused(const QString &reason) { return {TSweepRequest::TKind::Refused, {}, Refusal(reason)}; }

std::optional<TSweepFormat> FormatOf(const QString &name)
{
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

// The argument that spelled the option the parser did not know: "-platform"
// for "platform".
QString ArgumentNaming(const QStringList &arguments, const QString &name)
{
    for (const QString &argument : arguments) {
        QString spelled = argument.section(QLatin1Char('='), 0, 0);
        if (spelled.startsWith(QLatin1Char('-')) &&
            spelled.mid(spelled.startsWith(QStringLiteral("--")) ? 2 : 1) == name)
            return spelled;
    }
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
    parser.addOptions({help, version, controlFile, format, check, warning, critical});

    if (!parser.parse(QStringList{QStringLiteral("quorvel-sweep")} + arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return Refused(QStringLiteral("引数 %1 は使えません。")
                               .arg(ArgumentNaming(arguments, parser.unknownOptionNames().front())));
        return Refused(QStringLiteral("引数 %1 には値が要ります。").arg(arguments.back()));
    }
    if (!parser.positionalArguments().isEmpty())
        return Refused(QStringLiteral("引数 %1 は使えません。").arg(parser.positionalArguments().front()));
    if (parser.isSet(help))
        return {TSweepRequest::TKind::Usage, {}, {}};
    if (parser.isSet(version))
        return {TSweepRequest::TKind::Version, {}, {}};

    TSweepOptions options;
    if (parser.isSet(controlFile))
        options.ControlFile = parser.value(controlFile);
    if (parser.isSet(format)) {
        const auto chosen = FormatOf(parser.value(format));
        if (!chosen)
            return Refused(QStringLiteral("形式 %1 はありません。--format には text、csv、json、prometheus "
                                          "のいずれかを指定します。")
                               .arg(parser.value(format)));
        options.Format = *chosen;
    }
    if (parser.isSet(check)) {
        if (parser.isSet(format))
            return Refused(QStringLiteral("--check と --format は同時に使えません。"));
        if (!parser.isSet(warning) || !parser.isSet(critical))
            return Refused(QStringLiteral("--check には -w と -c の両方が要ります。"));
        const auto warn = ThresholdOf(parser.value(warning));
        const auto crit = ThresholdOf(parser.value(critical));
        for (const auto &[given, threshold] : {std::pair{parser.value(warning), warn}, {parser.value(critical), crit}})
            if (!threshold)
                return Refused(QStringLiteral("しきい値 %1 は「応答時間(ms),損失率%」の形で、損失率は 100% "
                                              "までです（例: -w 100.0,20% -c 500.0,60%）。")
                                   .arg(given));
        if (warn->RtaMs > crit->RtaMs || warn->LossPercent > crit->LossPercent)
            return Refused(QStringLiteral("-w のしきい値 %1 が -c のしきい値 %2 を超えています。")
                               .arg(parser.value(warning), parser.value(critical)));
        options.Check = TCheckThresholds{*warn, *crit};
    } else if (parser.isSet(warning) || parser.isSet(critical)) {
        return Refused(QStringLiteral("-w と -c は --check と共に使います。"));
    }
    return {TSweepRequest::TKind::Sweep, options, {}};
}

QString SweepVersion() { return QStringLiteral("quorvel-sweep " QUORVEL_VERSION "\n"); }

QString SweepUsage()
{
    return QStringLiteral(
        "使い方: quorvel-sweep [--control-file PATH] [--format text|csv|json|prometheus]\n"
        "       quorvel-sweep [--control-file PATH] --check -w RTA,PL% -c RTA,PL%\n"
        "       quorvel-sweep --help | --version\n"
        "コントロールファイル（既定はカレントディレクトリの quorvel.ini）を Quorvel のウィンドウと同じく\n"
        "読み込み、ホストへの Ping を一度だけ実行して、結果を標準出力に書きます。コントロールファイルは\n"
        "書き換えません。ウィンドウがメッセージボックスで示すエラーとメッセージは標準エラー出力に書きます。\n"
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
        "  --version            版を表示します。\n"
        "  --help               この説明を表示します。\n"
        "\n"
        "ホストと備考は UTF-8 で書き、備考などの制御文字は空白にします（JSON ではエスケープします）。\n"
        "終了ステータスは（--check のときを除き）、失敗した Ping がなければ 0、一部が失敗すれば 1、\n"
        "ホストがないか成功した Ping がひとつもなければ（Ping の回数が 0 のときも）2、コントロール\n"
        "ファイルがないか読めないか値が正しくないとき、引数が正しくないとき、ICMP を使えないとき、または\n"
        "スレッドやファイルの上限のため Ping できなかったホストがあるときは 3 です。SIGTERM、SIGHUP、\n"
        "SIGINT を受けると Ping を止め、何も書かずにそのシグナルで終了します。\n");
}
