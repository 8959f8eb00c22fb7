#include "weather/WeatherReporter.h"

#include "net/NetState.h"
#include "text/IncomingText.h"
#include "weather/WeatherExtraction.h"
#include "weather/WeatherReport.h"
#include "weather/WeatherText.h"

#include <optional>

namespace quorp::weather {

namespace {

// Characters, not bytes: a zip code typed with an accented letter still counts its letters.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

} // namespace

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

std::string WeatherPath(std::string_view zipCode) {
    std::string path = characterCount(zipCode) == 6 ? LocalPathPrefix : TravelPathPrefix;
    return path.append(TrimBlanks(zipCode)).append("?");
}

std::string WeatherHostFor(const char* testOverride) {
    if (testOverride != nullptr && net::CanStartFetch(testOverride, "/")) return testOverride;
    return WeatherHost;
}

WeatherReporter::WeatherReporter(Parts parts) : p_(std::move(parts)) {}

void WeatherReporter::WeatherQuorp(const std::string& zipCode) {
    report(zipCode, false);
}

void WeatherReporter::WeatherQuorpShown(const std::string& zipCode) {
    report(zipCode, true);
}

// The status window is shown by the fetch itself once the connection is started, so that a report that
// is refused (no zip code, another fetch waiting) never takes over the window of a fetch in progress.
void WeatherReporter::report(const std::string& zipCode, bool showWindow) {
    if (TrimBlanks(zipCode).empty()) {
        fail(false); // nothing was fetched, so no window of this report's is up
        return;
    }
    p_.actions.StartWeatherQuiet();

    net::FetchRequest request;
    request.host = p_.host;
    request.path = WeatherPath(zipCode);
    request.version = net::HttpVersion::Http11;
    request.showConnectingWindow = showWindow;
    request.fullBarBeforeReceive = true;
    request.receiveStatus = WeatherReceiveStatus;
    request.maxReplyBytes = WeatherReplyMaxBytes;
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

    // The page is cut as the bytes the site sent (the markers are plain ASCII, so positions are the same
    // in any single-byte reading); the texts cut out are then read as UTF-8 when the whole page is valid
    // UTF-8, else as Windows-1252.
    std::optional<WeatherObservation> observation = ExtractWeather(reply);
    if (!observation) {
        fail(true);
        return;
    }
    if (!text::IsValidUtf8(reply)) {
        for (std::string* field :
             {&observation->Location, &observation->Conditions, &observation->TemperatureText,
              &observation->WindText, &observation->HumidityText, &observation->PressureText,
              &observation->DewPointText, &observation->VisibilityText})
            *field = text::Windows1252ToUtf8(*field);
    }
    const std::string report =
        ComposeWeatherReport(*observation, WeatherSettings::From(p_.settings), p_.siteName);
    p_.LastPhrase = report;
    p_.actions.Speak(report);
}

void WeatherReporter::fail(bool windowIsOurs) {
    if (windowIsOurs) p_.net.unloadStatusWindow();
    p_.WeatherFailCount = p_.WeatherFailCount >= 10 || p_.WeatherFailCount < 0 ? 1 : p_.WeatherFailCount + 1;
    p_.actions.Speak(FailurePhrase(p_.WeatherFailCount, p_.siteName));
}

} // namespace quorp::weather
