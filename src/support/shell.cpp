// ShellOpen on QProcess and the desktop's document opener; web addresses and the update check.
#include "support/shell.h"

#include "support/filehelpers.h"
#include "support/paths.h"
#include "support/settingsstore.h"

#include <QFileInfo>
#include <QNetworkInformation>
#include <QProcess>

#include <utility>

namespace qv::support {

namespace {

DocumentOpener& documentOpener() {
    static DocumentOpener opener;
    return opener;
}

std::function<QDate()>& clockOverride() {
    static std::function<QDate()> today;
    return today;
}

std::function<bool()>& connectionOverride() {
    static std::function<bool()> test;
    return test;
}

bool isAddress(const QString& file) {
    static const QStringList schemes = {QStringLiteral("http:"), QStringLiteral("https:"),
                                        QStringLiteral("mailto:"), QStringLiteral("ftp:"),
                                        QStringLiteral("file:")};
    for (const QString& scheme : schemes)
        if (file.startsWith(scheme, Qt::CaseInsensitive)) return true;
    return file.startsWith(QStringLiteral("www."), Qt::CaseInsensitive);
}

} // namespace

void setDocumentOpener(DocumentOpener opener) {
    documentOpener() = std::move(opener);
}

bool ShellOpen(const QString& file, int showCommand, const QString& parameters, const QString& folder,
               const QString& verb) {
    Q_UNUSED(showCommand);
    if (file.trimmed().isEmpty()) return false;
    if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) return false;
    if (isAddress(file)) return documentOpener() && documentOpener()(file);

    const QString native = toNativePath(file.trimmed());
    const QFileInfo info(native);
    const bool program =
        info.isFile() && (info.isExecutable() || file.contains(QLatin1String(".exe"), Qt::CaseInsensitive));
    if (!program) return documentOpener() && documentOpener()(native);
    const QString workingFolder = folder.isEmpty() ? QString() : toNativePath(folder);
    return QProcess::startDetached(native, QProcess::splitCommand(parameters), workingFolder);
}

QString LookupProductWebAddress() {
    const QString product = ReadMachineSetting(QStringLiteral("Web Sites"), applicationTitle()).toString();
    if (!product.isEmpty()) return product;
    return ReadMachineSetting(QStringLiteral("Web Sites"), companyName()).toString();
}

QString feedbackWebAddress() {
    QString maker = ReadMachineSetting(QStringLiteral("Web Sites"), companyName()).toString().trimmed();
    if (maker.isEmpty()) return {};
    if (!maker.endsWith(QLatin1Char('/'))) maker += QLatin1Char('/');
    QString app = applicationTitle();
    app.remove(QLatin1Char(' ')).remove(QLatin1Char('.'));
    const AppVersion v = appVersion();
    return maker + QStringLiteral("support_customerservices.php?part=report&app=") + app +
           QString::number(v.majorNumber) + QString::number(v.minorNumber) + QString::number(v.revision);
}

QString weekStamp(const QDate& date) {
    const QDate first(date.year(), 1, 1);
    const int firstWeekday = first.dayOfWeek() % 7; // Sunday 0 ... Saturday 6
    const int week = (date.dayOfYear() - 1 + firstWeekday) / 7 + 1;
    return QString::number(week) + QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
}

QString updateArguments(bool userRequest) {
    const AppVersion v = appVersion();
    return (userRequest ? QStringLiteral("/showdialog /versionupdate:(")
                        : QStringLiteral("/versionupdate:(")) +
           applicationTitle() + QLatin1Char(';') + QString::number(v.majorNumber) + QLatin1Char('.') +
           QString::number(v.minorNumber) + QLatin1Char('.') + QString::number(v.revision) +
           QLatin1Char(';') + companyName() + QStringLiteral(";) /exit");
}

bool connectedToInternet() {
    if (connectionOverride()) return connectionOverride()();
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) return true;
    const QNetworkInformation::Reachability r = info->reachability();
    return r == QNetworkInformation::Reachability::Online || r == QNetworkInformation::Reachability::Unknown;
}

void setUpdateClock(std::function<QDate()> today) {
    clockOverride() = std::move(today);
}

void setConnectionTest(std::function<bool()> test) {
    connectionOverride() = std::move(test);
}

void CheckForUpdates(bool userRequest) {
    const QString net = QStringLiteral("SettingsNet");
    if (ReadSetting(net, QStringLiteral("AutoUpdate"), 1).toInt() != 1 && !userRequest) return;
    const QString stamp = weekStamp(clockOverride() ? clockOverride()() : QDate::currentDate());
    if (ReadSetting(net, QStringLiteral("LastCheck"), QString()).toString() == stamp && !userRequest) return;
    const QString program =
        ReadMachineSetting(QStringLiteral("Common\\ComponentPaths"), QStringLiteral("AutoUpdate")).toString();
    if (program.isEmpty() || !FileExists(program) || !connectedToInternet()) return;
    WriteSetting(net, QStringLiteral("LastCheck"), stamp);
    ShellOpen(program, ShowDefault, updateArguments(userRequest), QString(), QStringLiteral("open"));
}

} // namespace qv::support
