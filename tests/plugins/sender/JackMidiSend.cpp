// velmora-jack-midi-send: plays a fixed list of MIDI messages into a JACK
// MIDI input, each at its time, then quits. Debian's jack_midiseq plays
// notes only; the plug-in tests also need controllers.
//
// usage: velmora-jack-midi-send DESTINATION_PORT MS:HEXBYTES...
//   e.g. velmora-jack-midi-send velmora:in 0:b04000 200:903c64 700:803c00

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
// One message to send. The frame counts from when playing starts, and the bytes are sent as given.
struct TimedMessage
{
    jack_nframes_t frame = 0;
    std::vector<unsigned char> bytes;
};

// Shared between main and the JACK process callback. playing and finished are atomic because they
// cross those threads. next and elapsed are touched only by the callback once playing is set.
struct Player
{
    jack_port_t* port = nullptr;
    std::vector<TimedMessage> messages;
    size_t next = 0;
    jack_nframes_t elapsed = 0;
    std::atomic<bool> playing { false };
    std::atomic<bool> finished { false };
};

// Turns "MS:HEX" into frames and bytes. For example, "200:903c64" at 48000 Hz gives frame 9600 and
// bytes 90 3c 64. It rejects text with no colon, an odd number of hex digits or none at all.
bool parse (const std::string& text, jack_nframes_t rate, TimedMessage& message)
{
    const auto colon = text.find (':');
    if (colon == std::string::npos || (text.size() - colon - 1) % 2 != 0 || text.size() - colon - 1 < 2)
        return false;

    // atof allows fractional milliseconds. The cast to frames truncates, so 0.01 ms at 48000 Hz
    // gives frame 0.
    message.frame = (jack_nframes_t) (std::atof (text.substr (0, colon).c_str()) * rate / 1000.0);
    for (size_t i = colon + 1; i < text.size(); i += 2)
        message.bytes.push_back ((unsigned char) std::strtoul (text.substr (i, 2).c_str(), nullptr, 16));
    return true;
}

int process (jack_nframes_t numFrames, void* argument)
{
    auto& player = *static_cast<Player*> (argument);
    // The buffer is cleared every cycle, even before playing, so the port never repeats the last
    // cycle's events.
    void* buffer = jack_port_get_buffer (player.port, numFrames);
    jack_midi_clear_buffer (buffer);
    // Time counts from the connection, so that nothing is sent into the void.
    if (! player.playing)
        return 0;

    // Messages go out in the order given, and the loop stops at the first one whose frame lies
    // beyond this cycle. A later argument with an earlier time therefore waits for the one before
    // it.
    for (; player.next < player.messages.size() && player.messages[player.next].frame < player.elapsed + numFrames; ++player.next)
    {
        const auto& message = player.messages[player.next];
        // The offset is taken within the cycle. With elapsed 1024, a 512-frame cycle and frame
        // 1100, the offset is 76. A message already behind goes out at offset 0.
        const auto offset = message.frame > player.elapsed ? message.frame - player.elapsed : 0;
        jack_midi_event_write (buffer, offset, message.bytes.data(), message.bytes.size());
    }
    player.elapsed += numFrames;
    if (player.next == player.messages.size())
        player.finished = true;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s DESTINATION_PORT MS:HEXBYTES...\n", argv[0]);
        return 2;
    }

    // JackNoStartServer makes the open fail rather than start a server.
    auto* client = jack_client_open ("velmora-midi-send", JackNoStartServer, nullptr);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return 1;
    }

    Player player;
    // The rate must be known before parsing, because the times are turned into frames.
    const auto rate = jack_get_sample_rate (client);
    for (int i = 2; i < argc; ++i)
    {
        TimedMessage message;
        if (! parse (argv[i], rate, message))
        {
            std::fprintf (stderr, "not a timed message: %s\n", argv[i]);
            return 2;
        }
        player.messages.push_back (message);
    }

    player.port = jack_port_register (client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback (client, process, &player);
    // The client must be active before its port can be connected. Exit code 1 marks JACK failures,
    // and 2 marks bad arguments.
    if (player.port == nullptr || jack_activate (client) != 0
        || jack_connect (client, jack_port_name (player.port), argv[1]) != 0)
    {
        std::fprintf (stderr, "cannot connect to %s\n", argv[1]);
        jack_client_close (client);
        return 1;
    }

    // Set only after the connection exists, so frame 0 is the first cycle after connecting.
    player.playing = true;
    while (! player.finished)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    // Gives the cycle that wrote the last messages time to pass before the client closes.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    jack_client_close (client);
    return 0;
}
