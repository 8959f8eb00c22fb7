#pragma once
#include "net/NetFetcher.h"
#include "reader/WebText.h"

#include <string>

namespace quorp::reader {

// What became of a "GO!".
struct WebPage {
    enum class Outcome {
        Read,   // `text` is the filtered page, to be read aloud
        Failed, // `text` is the failure message; nothing is spoken
        Ignored // the program is closing: nothing changes
    };
    Outcome outcome = Outcome::Failed;
    std::string text;
};

// Fetches a page over the shared socket and turns it into the text the Say it window reads.
class WebReader {
public:
    explicit WebReader(net::NetFetcher& net) : net_(net) {}

    // The request for an address already normalised (see NormaliseAddress): HTTP/1.0, with the status
    // window's "Connecting..." and "Retrieving Web Page...".
    static net::FetchRequest RequestFor(const WebAddress& address);

    // Fetches and filters. The reply is taken as UTF-8 when valid, else as Windows-1252; a NUL character,
    // which no text box can hold, is dropped. The text is bounded as BoundedText says. While the filters run
    // the status reads "Applying Filters...", and the progress bar goes from its start, by one step per piece
    // removed, to its end.
    WebPage Fetch(const WebAddress& address, const FilterChoices& choices);

private:
    net::NetFetcher& net_;
};

} // namespace quorp::reader
