#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace quenvar::test
{
// A small HTTP/1.1 server for download tests. It listens on 127.0.0.1 only,
// on a free port the system picks, answers one connection at a time on its
// own thread and closes each connection after its answer. Every path is
// scripted: a status, a body (in memory, or a file streamed without loading
// it), and optional misbehaviour (a Content-Length that does not match the
// body, a delay before answering, a body dripped out in small pieces, a
// redirect, silence before or during the answer). A silent connection is
// held until the client hangs up, another client connects or the server
// shuts down. Paths without a script answer 404.
class LoopbackHttpServer
{
public:
    struct Response
    {
        int status = 200;
        juce::MemoryBlock body;
        juce::File bodyFile;              // if set, the body is streamed from this file instead
        juce::int64 announcedLength = -1; // Content-Length; -1 announces the body's size
        juce::String location;            // Location header, for redirects
        int delayMs = 0;                  // wait this long before answering
        int dripBytes = 0;                // if > 0, send the body in pieces of this size
        int dripPauseMs = 0;              // with this pause after each piece
        bool silent = false;              // take the request and never answer it
        juce::int64 holdAfterBytes = -1;  // if >= 0, send this much of the body, then nothing more
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    bool isListening() const;
    int port() const;

    // "http://127.0.0.1:<port>" followed by `path` (which starts with "/").
    juce::String url (const juce::String& path) const;

    void serve (const juce::String& path, const Response& response);

    // How many requests reached `path` so far.
    int requestsFor (const juce::String& path) const;

    static Response text (const juce::String& body);
    static Response data (const juce::MemoryBlock& body);
    static Response file (const juce::File& body);
    static Response status (int statusCode);
    static Response redirect (int statusCode, const juce::String& location);
    static Response neverAnswers();

private:
    class Listener;

    juce::CriticalSection lock;
    std::map<juce::String, Response> responses;
    std::map<juce::String, int> requestCounts;
    std::unique_ptr<Listener> listener;

    bool answer (juce::StreamingSocket& connection);
    bool sendBody (juce::StreamingSocket& connection, juce::InputStream& body, const Response& response);
    bool holdWhileClientStays (juce::StreamingSocket& connection);
    static std::unique_ptr<juce::InputStream> bodyOf (const Response& response);
    Response scriptFor (const juce::String& path);

    JUCE_DECLARE_NON_COPYABLE (LoopbackHttpServer)
};

// A loopback address where nothing listens: a port that was free a moment
// ago and has been released again.
juce::String unreachableLoopbackUrl (const juce::String& path);
} // namespace quenvar::test
