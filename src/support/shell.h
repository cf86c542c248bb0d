// Shell open, the product and feedback web addresses, and the weekly update check that starts the
// maker's shared update program.
#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace qv::support {

// Show commands of ShellOpen (the platform's numbers).
constexpr int ShowHidden = 0;
constexpr int ShowNormal = 1;
constexpr int ShowDefault = 10;

// Opens documents and web addresses with the desktop's handler; set by the window program (the
// desktop services live in the Gui layer). Without one, documents and addresses cannot be opened.
using DocumentOpener = std::function<bool(const QString& target)>;
void setDocumentOpener(DocumentOpener opener);

// Hands file to the platform: a program (an executable file, or a name holding ".exe") is started
// detached with parameters split into a list as a shell would (quotes group, nothing else is
// interpreted; no shell is run) in folder; anything else, a document or an address, goes to the
// document opener. Only the verb "open" (or none) is offered here. The show command has no meaning
// for started programs here, and a document always opens in a normal window. Returns true when the
// request was accepted.
bool ShellOpen(const QString& file, int showCommand, const QString& parameters, const QString& folder,
               const QString& verb);

// The machine-wide "Web Sites" value under the application title; when empty, the maker's home page
// (machine-wide "Web Sites" / "Nordacle"). Both are deployment settings: empty when not installed.
QString LookupProductWebAddress();
// The maker's feedback page for this program: the maker's address, "support_customerservices.php",
// "?part=report&app=" and the title without blanks and dots followed by the three version numbers.
// Empty when the deployment names no maker's address.
QString feedbackWebAddress();

// The date as "wwyyyy": week of the year (weeks start on Sunday, week 1 holds 1 January, no leading
// zero) and the four-digit year. 28 September 2006 gives "392006".
QString weekStamp(const QDate& date);

// The argument text of the update program.
QString updateArguments(bool userRequest);

// The update check: with "SettingsNet"/"AutoUpdate" = 1 (or on request), once a week (or on
// request), when the update program named by the machine-wide "Common\ComponentPaths"/"AutoUpdate"
// exists and the computer is online: records the week in "SettingsNet"/"LastCheck" and starts the
// program. Silent in every case.
void CheckForUpdates(bool userRequest);

// True when the platform reports a connection to the internet. Uses the network-information
// backend, which reads the system's connection state without any traffic; where no backend can
// say (none installed, state not yet known) the answer is true and the update program finds out.
bool connectedToInternet();

// Replace the clock and the connection test of CheckForUpdates (tests); empty functions restore
// the real ones.
void setUpdateClock(std::function<QDate()> today);
void setConnectionTest(std::function<bool()> test);

} // namespace qv::support
