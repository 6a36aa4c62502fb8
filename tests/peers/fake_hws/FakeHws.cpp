// fake_hws ARGS...: started by the web server as its web-server process, with the daemon's
// arguments and then -web PORT -visu GROUP@NAME -h2hPort PORT -dbglogpath FILE, and the launch
// credentials in its environment. FAKE_HWS_MODE chooses what it does:
//   (unset)  answer the challenge, then send "ARGS <arguments>" and, for every frame that comes,
//            a text "FRAME <opcode> <fin> <length>[ <text>]" (texts up to 64 bytes); "BIG n"
//            from the browser is answered with one binary message of n bytes; "DIE" makes it
//            kill itself (SIGKILL), "END code ms" close its link and end with code ms later;
//   exit3    end with exit code 3 before connecting;  hang  never connect;
//   killed   be killed (SIGKILL) before connecting;
//   silent   connect and never answer;                wrong answer with a wrong proof;
//   echo     answer the challenge, send "ARGS ...", then send every frame back as it came.
#include <support/WebSocketTestClient.h>

#include <h2h/DaemonLinkProof.h>
#include <h2h/LaunchCredentials.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>

using Halyard::Test::WebSocketTestClient;

int main(int argc, char** argv)
{
    H2H::Launch::TakeFromEnvironment();
    const char* modeText = std::getenv("FAKE_HWS_MODE");
    const std::string mode = modeText != nullptr ? modeText : "";
    std::string arguments;
    std::uint16_t port = 0;
    std::string visu;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        arguments += (i > 1 ? " " : "") + argument;
        if (argument == "-web" && i + 1 < argc) {
            port = static_cast<std::uint16_t>(std::atoi(argv[i + 1]));
        } else if (argument == "-visu" && i + 1 < argc) {
            visu = argv[i + 1];
        }
    }
    if (mode == "exit3") {
        return 3;
    }
    if (mode == "killed") {
        std::raise(SIGKILL);
    }
    if (mode == "hang") {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    const auto credentials = H2H::Launch::Taken();
    const std::size_t at = visu.find('@');
    if (!credentials || port == 0 || at == std::string::npos) {
        std::cerr << "fake_hws: no credentials, port or visualisation\n";
        return 2;
    }
    WebSocketTestClient link;
    const std::string head =
        link.Open(port, false, "/" + visu.substr(at + 1), "daemon-hws-protocol");
    if (head.rfind("HTTP/1.1 101", 0) != 0) {
        std::cerr << "fake_hws: not upgraded: " << head << "\n";
        return 2;
    }
    const auto challengeFrame = link.ReceiveData();
    const auto challenge = H2H::DaemonLink::ParseChallenge(challengeFrame.payload);
    if (!challenge) {
        std::cerr << "fake_hws: no challenge\n";
        return 2;
    }
    if (mode == "silent") {
        while (link.ReceiveData(std::chrono::seconds(60)).opcode != -1) {
        }
        return 0;
    }
    H2H::Credentials used = *credentials;
    if (mode == "wrong") {
        used.secret[0] ^= 1;
    }
    link.SendText(H2H::DaemonLink::AnswerText(used, *challenge));
    link.SendText("ARGS " + arguments);
    for (;;) {
        const auto frame = link.ReceiveData(std::chrono::seconds(120));
        if (frame.opcode == -1 || frame.opcode == 8) {
            return 0;
        }
        if (mode == "echo") {
            link.Send(frame.opcode, frame.fin, frame.payload);
            continue;
        }
        std::string report = "FRAME " + std::to_string(frame.opcode) + " " +
                             (frame.fin ? "1" : "0") + " " + std::to_string(frame.payload.size());
        if (frame.opcode == 1 && frame.payload.size() <= 64) {
            report += " " + frame.payload;
        }
        link.SendText(report);
        if (frame.opcode == 1 && frame.payload.rfind("BIG ", 0) == 0) {
            link.Send(2, true, std::string(std::stoul(frame.payload.substr(4)), 'b'));
        }
        if (frame.opcode == 1 && frame.payload == "DIE") {
            std::raise(SIGKILL);
        }
        if (frame.opcode == 1 && frame.payload.rfind("END ", 0) == 0) {
            int code = 0;
            int ms = 0;
            std::istringstream(frame.payload.substr(4)) >> code >> ms;
            link.SendClose(1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return code;
        }
    }
}
