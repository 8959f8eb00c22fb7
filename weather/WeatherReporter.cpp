#include "weather/WeatherReporter.h"

#include "net/NetState.h"
#include "text/TextEdits.h"
#include "weather/WeatherReport.h"

#include <optional>

namespace quorp::weather {

std::string FailurePhrase(int number, std::string_view siteName) {
    switch (number) {
    case 2:
        return "I am still unable to connect to " + std::string(siteName);
    case 3:
        return "I still can't connect to get the weather report.";
    case 4:
        return "Please check your internet connection for problems, I still can't retrieve the weather.";
    case 5:
        return "There are technical difficulties in retrieving the weather information.";
    case 6:
        return "I can't get out to the internet for the weather report.";
    case 7:
        return "I'm sorry, still no weather report.  There was a problem connecting.";
    case 8:
        return "Did you pay your internet bill?  I can't connect to get the weather.";
    case 9:
        return "You may want to check your internet connection.  I'm having problems getting the weather "
               "report.";
    case 10:
        return "I failed to connect to " + std::string(siteName) +
               " for some reason.  Please check your connection.";
    default:
        return "There was a problem retrieving the weather information.  Please check your internet "
               "connection, "
               "zip code information, and check for any Quorp XP updates.";
    }
}

WeatherReporter::WeatherReporter(Parts parts) : p_(std::move(parts)) {}

void WeatherReporter::WeatherQuorp(const std::string& zipCode) {
    report(zipCode, false);
}

void WeatherReporter::WeatherQuorpWithProgress(const std::string& zipCode) {
    report(zipCode, true);
}

// The status window is shown by the fetch itself once the connection is started, so that a report that
// is refused (no zip code, another fetch waiting) never takes over the window of a fetch in progress.
void WeatherReporter::report(const std::string& zipCode, bool showWindow) {
    if (text::TrimBlanks(zipCode).empty()) {
        fail(false); // nothing was fetched, so no window of this report's is up
        return;
    }
    p_.actions.StartWeatherQuiet();

    net::FetchRequest request = p_.source.request(zipCode);
    request.showConnectingWindow = showWindow;
    request.fullBarBeforeReceive = true;
    request.receiveStatus = WeatherReceiveStatus;
    const net::FetchOutcome outcome = p_.net.fetch(request);

    if (outcome == net::FetchOutcome::Busy) {
        // The window, the socket and the reply belong to the fetch that is waiting.
        fail(false);
        return;
    }
    const std::string reply = p_.net.takeReply();
    if (outcome == net::FetchOutcome::Cancelled) {
        // The program is closing: no apology into its goodbye.
        p_.net.unloadStatusWindow();
        p_.net.closeSocket();
        return;
    }
    if (!net::ReplyUsable(outcome, false)) {
        p_.net.closeSocket();
        fail(true);
        return;
    }
    p_.net.showProgress(net::NetTicksMax);
    p_.net.unloadStatusWindow();
    p_.net.closeSocket();

    const std::optional<WeatherObservation> observation = p_.source.read(reply);
    if (!observation) {
        fail(true);
        return;
    }
    const std::string report =
        ComposeWeatherReport(*observation, WeatherSettings::From(p_.settings), p_.source.displayName());
    p_.LastPhrase = report;
    p_.actions.Speak(report);
}

void WeatherReporter::fail(bool windowIsOurs) {
    if (windowIsOurs) p_.net.unloadStatusWindow();
    p_.WeatherFailCount = p_.WeatherFailCount >= 10 || p_.WeatherFailCount < 0 ? 1 : p_.WeatherFailCount + 1;
    p_.actions.Speak(FailurePhrase(p_.WeatherFailCount, p_.source.displayName()));
}

} // namespace quorp::weather
