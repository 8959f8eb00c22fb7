#pragma once
#include <cstdint>
#include <string>

namespace quorp::settings {

// The user's settings: one text field per key of quorp.ini, named like the key, holding the text exactly as
// read (after the length cut and trimming), plus the numbers derived from them. Switches count as on only
// when they hold exactly "ON". Whoever changes a text field also updates its derived number.
struct Settings {
    // [Quorp Settings]
    std::string QuorpOn = "ON";
    std::string AnimationOn = "ON";
    std::string FollowMouse = "ON";
    std::string Interrupt = "ON";
    std::string TimeAnnounce = "ON";
    std::string QuorpOnTop = "ON";
    std::string SpeakWindows = "ON";
    std::string QuorpStartup = "OFF";
    std::string IdleOn = "OFF";
    std::string CaptionOn = "OFF";
    std::string Volume = "5";
    std::string Pitch = "1";
    std::string IdleTime = "1 Minute";
    std::string QuorpRate = "NORMAL";
    std::string BackColor = "WHITE";
    std::string QuietWhenBusy = "ON"; // "ON" = the scheduler's own speech waits while the user is busy
    // [Quorp Voice]
    std::string QuorpVoice = "Microsoft Sam";
    // [Quorp Style]
    std::string Style = "NORMAL";
    std::string Transparency = "255";
    // [Screen Position]
    std::string QuorpPos = "UPPERLEFT";
    // [Weather]
    std::string ZipCode = "";
    std::string Temperature = "FAHRENHEIT";
    std::string WQuorpStyle = "CHATTY";
    std::string Wind = "MPH";
    std::string Pressure = "INHG";
    std::string Humidity = "ON";
    std::string DewPoint = "ON";
    std::string Visibility = "ON";
    std::string WIdle = "Never";

    // Derived numbers.
    std::int16_t VolumeLevel = 50;
    std::int32_t PitchValue = 1;
    int IdleMinutes = 1;
    std::int16_t RateValue = 0;
    std::uint32_t BackColorValue = 16777215; // red + 256 * green + 65536 * blue

    static bool isOn(const std::string& value) { return value == "ON"; }

    bool operator==(const Settings&) const = default;
};

} // namespace quorp::settings
