#include "LoopbackHttpServer.h"

#if JUCE_WINDOWS
 #include <winsock2.h>
#endif

#include <cerrno>
#include <csignal>

namespace quenvar::test
{
namespace
{
constexpr const char* loopbackAddress = "127.0.0.1";
constexpr int requestTimeoutMs = 5000;
constexpr int maximumRequestBytes = 16384;
constexpr int writeTimeoutMs = 10000;

juce::String reasonPhrase (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 307: return "Temporary Redirect";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// The request's path, or the empty text when no complete request line and
// header block arrived in time.
juce::String readRequestPath (juce::StreamingSocket& connection)
{
    juce::MemoryOutputStream request;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) requestTimeoutMs;

    while (! request.toString().contains ("\r\n\r\n"))
    {
        if (request.getDataSize() > (size_t) maximumRequestBytes
            || juce::Time::getMillisecondCounter() > deadline)
            return {};

        if (connection.waitUntilReady (true, 50) != 1)
            continue;

        char chunk[1024];
        const auto count = connection.read (chunk, (int) sizeof (chunk), false);

        if (count <= 0)
            return {};

        request.write (chunk, (size_t) count);
    }

    // "GET /path HTTP/1.1"
    const auto requestLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);
    return requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
}

// Whether the last socket call failed only because it would have blocked;
// Windows reports that through its sockets' own error, not errno.
bool wouldBlock()
{
#if JUCE_WINDOWS
    return WSAGetLastError() == WSAEWOULDBLOCK;
#else
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
#endif
}

// Accepted sockets do not block: a full send buffer makes write() fail with
// EAGAIN, so wait until the client has taken some data and try again. A
// client that takes nothing for a while has gone.
bool writeAll (juce::StreamingSocket& connection, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        if (connection.waitUntilReady (false, writeTimeoutMs) != 1)
            return false;

        const auto written = connection.write (bytes, (int) juce::jmin (size, (size_t) 65536));

        if (written < 0 && wouldBlock())
            continue;

        if (written <= 0)
            return false;

        bytes += written;
        size -= (size_t) written;
    }

    return true;
}

juce::String headerFor (const LoopbackHttpServer::Response& response, juce::int64 bodySize)
{
    const auto length = response.announcedLength >= 0 ? response.announcedLength : bodySize;
    juce::String header;
    header << "HTTP/1.1 " << response.status << " " << reasonPhrase (response.status) << "\r\n"
           << "Content-Length: " << length << "\r\n"
           << "Content-Type: application/octet-stream\r\n"
           << "Connection: close\r\n";

    if (response.location.isNotEmpty())
        header << "Location: " << response.location << "\r\n";

    return header + "\r\n";
}
} // namespace

class LoopbackHttpServer::Listener : public juce::Thread
{
public:
    explicit Listener (LoopbackHttpServer& serverToUse) : juce::Thread ("Loopback HTTP server"), server (serverToUse)
    {
        if (socket.createListener (0, loopbackAddress))
            startThread();
    }

    ~Listener() override
    {
        signalThreadShouldExit();
        stopThread (10000);
        socket.close();
    }

    bool isListening() const { return socket.isConnected(); }

    // Whether another client is waiting to be answered.
    bool clientWaiting() { return socket.waitUntilReady (true, 0) == 1; }
    int port() const { return socket.getBoundPort(); }

    // Sleeps in small steps; false when the server is shutting down.
    bool pause (int milliseconds)
    {
        for (int waited = 0; waited < milliseconds; waited += 5)
        {
            if (threadShouldExit())
                return false;

            juce::Thread::sleep (juce::jmin (5, milliseconds - waited));
        }

        return ! threadShouldExit();
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (socket.waitUntilReady (true, 50) != 1)
                continue;

            if (std::unique_ptr<juce::StreamingSocket> connection { socket.waitForNextConnection() })
            {
                server.answer (*connection);
                connection->close();
            }
        }
    }

    LoopbackHttpServer& server;
    juce::StreamingSocket socket;
};

LoopbackHttpServer::LoopbackHttpServer()
{
    // A client that hangs up mid-answer must end the answer, not the process.
#ifdef SIGPIPE
    std::signal (SIGPIPE, SIG_IGN);
#endif
    listener = std::make_unique<Listener> (*this);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Stop the thread while `listener` still points at it: an answer in
    // progress asks it whether to go on, and unique_ptr::reset clears the
    // pointer before the listener's own destructor runs.
    listener->stopThread (10000);
    listener.reset();
}

bool LoopbackHttpServer::isListening() const
{
    return listener->isListening();
}

int LoopbackHttpServer::port() const
{
    return listener->port();
}

juce::String LoopbackHttpServer::url (const juce::String& path) const
{
    return "http://" + juce::String (loopbackAddress) + ":" + juce::String (port()) + path;
}

void LoopbackHttpServer::serve (const juce::String& path, const Response& response)
{
    const juce::ScopedLock hold (lock);
    responses[path] = response;
}

int LoopbackHttpServer::requestsFor (const juce::String& path) const
{
    const juce::ScopedLock hold (lock);
    const auto found = requestCounts.find (path);
    return found != requestCounts.end() ? found->second : 0;
}

LoopbackHttpServer::Response LoopbackHttpServer::scriptFor (const juce::String& path)
{
    const juce::ScopedLock hold (lock);
    ++requestCounts[path];
    const auto found = responses.find (path);
    return found != responses.end() ? found->second : status (404);
}

bool LoopbackHttpServer::answer (juce::StreamingSocket& connection)
{
    const auto path = readRequestPath (connection);

    if (path.isEmpty())
        return false;

    const auto response = scriptFor (path);
    if (response.silent)
        return holdWhileClientStays (connection);

    const auto body = bodyOf (response);

    if (body == nullptr || ! listener->pause (response.delayMs))
        return false;

    const auto header = headerFor (response, body->getTotalLength());

    if (! writeAll (connection, header.toRawUTF8(), header.getNumBytesAsUTF8()))
        return false;

    return sendBody (connection, *body, response);
}

bool LoopbackHttpServer::sendBody (juce::StreamingSocket& connection,
                                   juce::InputStream& body,
                                   const Response& response)
{
    const int piece = response.dripBytes > 0 ? response.dripBytes : 65536;
    juce::HeapBlock<char> buffer ((size_t) piece);

    juce::int64 sent = 0;

    while (! body.isExhausted())
    {
        if (response.holdAfterBytes >= 0 && sent >= response.holdAfterBytes)
            return holdWhileClientStays (connection);

        const auto wanted = response.holdAfterBytes >= 0 ? juce::jmin ((juce::int64) piece, response.holdAfterBytes - sent)
                                                         : (juce::int64) piece;
        const auto count = body.read (buffer, (int) wanted);

        if (count <= 0)
            break;

        if (! writeAll (connection, buffer, (size_t) count))
            return false;

        sent += count;

        if (response.dripPauseMs > 0 && ! listener->pause (response.dripPauseMs))
            return false;
    }

    if (response.holdAfterBytes >= 0)
        return holdWhileClientStays (connection);

    return true;
}

// Sends nothing more. Returns (false) once the client has hung up, so that
// the next connection is answered, once another client is waiting, or once
// the server shuts down. A client whose cancel did not close its connection
// (Wine's WinINet) would otherwise keep every later client waiting.
bool LoopbackHttpServer::holdWhileClientStays (juce::StreamingSocket& connection)
{
    while (listener->pause (0))
    {
        if (listener->clientWaiting())
            return false;

        if (connection.waitUntilReady (true, 20) == 0)
            continue;

        char ignored[256];
        if (connection.read (ignored, (int) sizeof (ignored), false) <= 0)
            return false;
    }

    return false;
}

std::unique_ptr<juce::InputStream> LoopbackHttpServer::bodyOf (const Response& response)
{
    if (response.bodyFile != juce::File())
    {
        auto stream = std::make_unique<juce::FileInputStream> (response.bodyFile);
        return stream->openedOk() ? std::move (stream) : nullptr;
    }

    return std::make_unique<juce::MemoryInputStream> (response.body, false);
}

LoopbackHttpServer::Response LoopbackHttpServer::text (const juce::String& body)
{
    Response response;
    response.body.append (body.toRawUTF8(), body.getNumBytesAsUTF8());
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::data (const juce::MemoryBlock& body)
{
    Response response;
    response.body = body;
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::status (int statusCode)
{
    Response response;
    response.status = statusCode;
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::file (const juce::File& body)
{
    Response response;
    response.bodyFile = body;
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::redirect (int statusCode, const juce::String& location)
{
    auto response = status (statusCode);
    response.location = location;
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::neverAnswers()
{
    Response response;
    response.silent = true;
    return response;
}

juce::String unreachableLoopbackUrl (const juce::String& path)
{
    juce::StreamingSocket probe;

    if (! probe.createListener (0, loopbackAddress))
        return {};

    const auto freePort = probe.getBoundPort();
    probe.close();
    return "http://" + juce::String (loopbackAddress) + ":" + juce::String (freePort) + path;
}
} // namespace quenvar::test
