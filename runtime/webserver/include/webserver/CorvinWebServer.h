// The web visualisation server of a web daemon: the HTTPS listener that serves the web client,
// logs browsers in and accepts their WebSockets; the loopback listener on which the web-server
// processes connect back; the HTTP-to-HTTPS redirect. One thread services all three.
#pragma once

#include <webserver/LoginGuard.h>
#include <webserver/VisuConfig.h>

#include <h2h/Hello.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace WebInterface {

// How the server holds out against browsers that guess, flood or linger.
struct WebGuardSettings
{
    LoginRule login;
    // A session that no panel uses (never opened, or its panel gone) lives this long.
    std::uint32_t sessionLifetimeMs = 600000;
    // The TLS handshake and the request head must be through within this many seconds.
    std::uint32_t handshakeSeconds = 5;
    // Connections of one address that may be in their handshake or request head at once.
    unsigned handshakesPerAddress = 16;
    // How many web-server processes' logs are kept (0: all).
    std::size_t hwsLogsKept = 20;
};

class CorvinWebServer
{
public:
    // The instance, made on the first call with the daemon's H2H port.
    static CorvinWebServer* Create(std::uint16_t h2hPort);
    // Null when there is none.
    static CorvinWebServer* Instance();
    virtual ~CorvinWebServer();
    CorvinWebServer(const CorvinWebServer&) = delete;
    CorvinWebServer& operator=(const CorvinWebServer&) = delete;

    // The project's certificate and key (mapped paths; both empty: a self-signed pair in the
    // certificate directory) and whether plain HTTP is redirected.
    void SetTlsFiles(const std::string& certificateFile, const std::string& privateKeyFile,
                     std::uint16_t redirect);
    void SetCertificateDirectory(const std::string& directory);
    void SetRedirectPort(std::uint16_t port);
    void SetConnectionLimit(unsigned limit);
    // MiB of available memory needed to accept a browser.
    void SetMemoryThreshold(std::uint32_t mebibytes);
    void SetGuard(const WebGuardSettings& settings);
    // What a web-server process is started as: the program and the daemon's own arguments; its
    // log goes into the folder given (ending in "/"), else into the working directory.
    void SetHwsProgram(const std::string& program, const std::vector<std::string>& ownArguments,
                       const std::string& logFolder = {});
    // Registers and forgets the link credentials of each web-server process.
    void SetLinkPeers(std::function<void(std::uint32_t, const H2H::Secret&)> add,
                      std::function<void(std::uint32_t)> remove);
    // The 32-bit millisecond tick count; tests set their own before Start.
    void SetTicks(std::function<std::uint32_t()> ticks);

    bool ReadVisuConfig(const std::string& path);
    const VisuMap& Visualisations() const;

    // Port 0 lets the system choose (tests).
    bool Start(std::uint16_t port, const std::string& webDirectory,
               const std::string& fontsDirectory);
    bool IsRunning() const;

    // Asks every browser connection to close with 4006; any thread.
    void DisconnectAllClients();

    // After Start: the ports bound (0 for a listener that is not there).
    std::uint16_t ServerPort() const;
    std::uint16_t DaemonLinkPort() const;
    std::uint16_t RedirectPort() const;
    // Web-server processes not reaped yet.
    std::size_t ChildProcesses() const;
    // Sessions in the list (logged in, in use or released).
    std::size_t SessionCount() const;

private:
    explicit CorvinWebServer(std::uint16_t h2hPort);

    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace WebInterface
