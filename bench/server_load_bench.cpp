// The server under a join storm, on loopback: a server process of its own
// (forked, on a free port, a normal-size generated level) and load clients
// of our own speaking the protocol. A few walkers join first, then walk and
// toggle a block every second; then the rest join all at once and play the
// same way. Prints what the walkers saw (the longest gap between relayed
// moves, set-block round trips) and what the server cost.
//
//   bench_server_load [--walkers N] [--joiners N] [--seconds S] [--silent-joiners]
//
// Defaults: 8 walkers, 119 joiners (127 players in all), 10 seconds of play
// once everyone is in. With --silent-joiners the joiners identify and then
// never read (nor play): the server must not stall for them either.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/packet.h"
#include "server/server.h"

namespace {

int64_t nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --- the server, in a child process ---

// Runs the server as its run loop does, timing every tick, until the parent
// closes the control pipe; then writes the longest tick and the count of
// ticks over 50 ms back.
void runServer(int control, int report, const char* levelPath, int maxPlayers)
{
    ServerOptions o = ServerOptions_defaults();
    o.port = 0;
    snprintf(o.levelPath, sizeof o.levelPath, "%s", levelPath);
    o.maxPlayers = maxPlayers;
    o.fixedSeed = true;
    o.seed = 20261219;
    o.quiet = !getenv("LOAD_VERBOSE");  // the server's lines on stderr when set
    static Server server;
    char error[256];
    if (!Server_open(&server, &o, error, sizeof error)) {
        fprintf(stderr, "server: %s\n", error);
        _exit(1);
    }
    int port = server.options.port;
    if (write(report, &port, sizeof port) != sizeof port) _exit(1);
    int64_t longest = 0, over50 = 0, ticks = 0;
    const int64_t tickMicros = 1000000 / SERVER_TICKS_PER_SECOND;
    int64_t next = nowMicros();
    for (;;) {
        pollfd p{control, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) break;
        int64_t now = nowMicros();
        if (now >= next) {
            Server_tick(&server);
            int64_t took = nowMicros() - now;
            longest = std::max(longest, took);
            over50 += took > 50000;
            ticks++;
            next += tickMicros;
            if (now - next > 1000000) next = now + tickMicros;
        }
        int64_t wait = (next - nowMicros()) / 1000;
        Server_service(&server, wait < 0 ? 0 : (int)wait);
    }
    int64_t out[3] = {longest, over50, ticks};
    if (write(report, out, sizeof out) != sizeof out) _exit(1);
    Server_close(&server);
    _exit(0);
}

// CPU seconds (user + system) and resident kilobytes of a process.
double cpuSeconds(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    char buf[1024];
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    const char* p = strrchr(buf, ')');
    if (!p) return 0;
    unsigned long utime = 0, stime = 0;
    // After the name: state, then fields 4..13, then utime (14) and stime (15).
    sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

long residentKilobytes(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmRSS: %ld", &kb) == 1) break;
    fclose(f);
    return kb;
}

// --- the load clients ---

struct LoadClient {
    int fd = -1;
    int index = 0;
    bool walker = false;  // joined before the storm; its view is measured
    bool connecting = false;  // the connect is under way; identifies once it is made
    bool reads = true;        // false: identifies, then neither reads nor plays
    bool playing = false;
    bool failed = false;
    int id = -1;  // not known to itself; the others' ids are in what it hears
    std::vector<uint8_t> in, out;
    uint64_t bytesIn = 0;
    int64_t lastMove = 0;  // when the last relayed move of another player arrived
    int64_t longestGap = 0;
    // The block this client toggles, and when its last change went out.
    int bx = 0, by = 0, bz = 0;
    bool placed = false;
    int64_t editSent = 0;
    int64_t nextEdit = 0;  // at a moment of its own, not in step with the ticks
    int64_t joinStart = 0, joined = 0;
    char reason[65] = "";
};

int connectLoopback(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (connect(fd, (sockaddr*)&a, sizeof a) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

void queuePacket(LoadClient* c, const uint8_t* p, int n)
{
    c->out.insert(c->out.end(), p, p + n);
}

void identify(LoadClient* c)
{
    uint8_t p[131];
    p[0] = PACKET_IDENTIFICATION;
    p[IDENTIFICATION_VERSION] = PROTOCOL_VERSION;
    char name[17];
    snprintf(name, sizeof name, "%s%d", c->walker ? "walker" : "load", c->index);
    Packet_writeText(p + IDENTIFICATION_NAME, name);
    Packet_writeText(p + IDENTIFICATION_MOTD, "--");
    p[IDENTIFICATION_USER_TYPE] = 0;
    queuePacket(c, p, sizeof p);
}

void flush(LoadClient* c)
{
    while (!c->out.empty() && !c->failed) {
        ssize_t n = send(c->fd, c->out.data(), c->out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) c->failed = true;
            return;
        }
        c->out.erase(c->out.begin(), c->out.begin() + n);
    }
}

struct Stats {
    std::vector<int64_t> latencies;  // set-block round trips, microseconds
};

void handle(LoadClient* c, const uint8_t* p, int64_t now, Stats* stats)
{
    switch (p[0]) {
    case PACKET_LEVEL_FINALIZE:
        c->playing = true;
        c->joined = now;
        break;
    case PACKET_POSITION:
    case PACKET_MOVE_ROTATE:
    case PACKET_MOVE:
    case PACKET_ROTATE:
        if (p[1] < 128) {
            if (c->lastMove) c->longestGap = std::max(c->longestGap, now - c->lastMove);
            c->lastMove = now;
        }
        break;
    case PACKET_SET_BLOCK: {
        int x = Packet_readU16(p + SET_BLOCK_X), y = Packet_readU16(p + SET_BLOCK_Y),
            z = Packet_readU16(p + SET_BLOCK_Z);
        if (c->editSent && x == c->bx && y == c->by && z == c->bz) {
            stats->latencies.push_back(now - c->editSent);
            c->editSent = 0;
        }
        break;
    }
    case PACKET_DISCONNECT:
        Packet_readText(p + DISCONNECT_REASON, c->reason);
        c->failed = true;
        break;
    default:
        break;
    }
}

void receive(LoadClient* c, int64_t now, Stats* stats)
{
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = recv(c->fd, buf, sizeof buf, 0);
        if (n == 0) {
            if (!c->reason[0]) snprintf(c->reason, sizeof c->reason, "closed by the server");
            c->failed = true;
            return;
        }
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                if (!c->reason[0]) snprintf(c->reason, sizeof c->reason, "receive: %s", strerror(errno));
                c->failed = true;
            }
            break;
        }
        c->bytesIn += (uint64_t)n;
        c->in.insert(c->in.end(), buf, buf + n);
    }
    size_t pos = 0;
    while (pos < c->in.size()) {
        int id = c->in[pos];
        if (id >= PACKET_ID_COUNT) {
            c->failed = true;
            break;
        }
        int len = packetLengths[id];
        if (c->in.size() - pos < (size_t)len) break;
        handle(c, c->in.data() + pos, now, stats);
        pos += (size_t)len;
    }
    c->in.erase(c->in.begin(), c->in.begin() + (long)pos);
}

// About once a second a playing client toggles its block, one edit in flight
// at a time: each is timed until it comes back.
void edit(LoadClient* c, int64_t now)
{
    if (c->editSent || now < c->nextEdit) return;
    c->nextEdit = now + 1000000 + rand() % 50000;
    uint8_t b[9] = {PACKET_SET_BLOCK_CLIENT};
    Packet_writeU16(b + SET_BLOCK_CLIENT_X, c->bx);
    Packet_writeU16(b + SET_BLOCK_CLIENT_Y, c->by);
    Packet_writeU16(b + SET_BLOCK_CLIENT_Z, c->bz);
    c->placed = !c->placed;
    b[SET_BLOCK_CLIENT_MODE] = c->placed ? 1 : 0;
    b[SET_BLOCK_CLIENT_BLOCK] = 1;  // stone
    queuePacket(c, b, sizeof b);
    c->editSent = now;
}

// One game tick of a playing client: its position on a circle of its own.
void play(LoadClient* c, int64_t tick, int spawnX, int spawnZ)
{
    double a = (double)(tick + c->index * 7) * 0.05;
    int x = (int)((spawnX + 8 * std::cos(a + c->index)) * 32), z = (int)((spawnZ + 8 * std::sin(a + c->index)) * 32);
    uint8_t p[10] = {PACKET_POSITION, 255};
    Packet_writeU16(p + POSITION_X, x);
    Packet_writeU16(p + POSITION_Y, 60 * 32);
    Packet_writeU16(p + POSITION_Z, z);
    p[POSITION_YAW] = (uint8_t)(int)(a * 40);
    p[POSITION_PITCH] = 0;
    queuePacket(c, p, sizeof p);
}

double percentile(std::vector<int64_t> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = (size_t)std::min((double)v.size() - 1, std::floor(q * (double)(v.size() - 1) + 0.5));
    return (double)v[i] / 1000.0;
}

}  // namespace

int main(int argc, char** argv)
{
    int walkers = 8, joiners = 119, seconds = 10;
    bool silent = false;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--silent-joiners")) silent = true;
        else if (i + 1 >= argc) break;
        else if (!strcmp(argv[i], "--walkers")) walkers = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--joiners")) joiners = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--seconds")) seconds = atoi(argv[++i]);
    }
    int total = walkers + joiners;
    if (walkers < 2 || joiners < 0 || total > SERVER_MAX_PLAYERS || seconds < 1) {
        fprintf(stderr, "usage: bench_server_load [--walkers 2..] [--joiners N] [--seconds S] (at most %d in all)\n",
                SERVER_MAX_PLAYERS);
        return 2;
    }
    char dir[] = "/tmp/stonewick-load-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string levelPath = std::string(dir) + "/level.dat";

    int control[2], report[2];
    if (pipe(control) || pipe(report)) return 1;
    pid_t pid = fork();
    if (pid == 0) {
        close(control[1]);
        close(report[0]);
        runServer(control[0], report[1], levelPath.c_str(), total);
    }
    close(control[0]);
    close(report[1]);
    int port = 0;
    if (read(report[0], &port, sizeof port) != sizeof port) {
        fprintf(stderr, "the server did not start\n");
        return 1;
    }

    // 256 x 256 x 64 level: everyone circles the middle, edits near the top.
    const int spawnX = 128, spawnZ = 128;
    std::vector<LoadClient> clients((size_t)total);
    for (int i = 0; i < total; i++) {
        LoadClient& c = clients[(size_t)i];
        c.index = i;
        c.walker = i < walkers;
        c.reads = c.walker || !silent;
        c.bx = 10 + (i % 100) * 2;
        c.by = 62;
        c.bz = 10 + (i / 100) * 2;
    }
    Stats stats, steadyStats;
    int64_t tick = 0;
    int64_t nextTick = nowMicros();
    auto pump = [&](int64_t untilMicros, bool (*done)(std::vector<LoadClient>&), Stats* s) {
        std::vector<pollfd> fds;
        while (nowMicros() < untilMicros && !(done && done(clients))) {
            int64_t now = nowMicros();
            if (now >= nextTick) {
                for (LoadClient& c : clients)
                    if (c.fd >= 0 && c.playing && !c.failed) play(&c, tick, spawnX, spawnZ);
                tick++;
                nextTick += 50000;
            }
            fds.clear();
            for (LoadClient& c : clients) {
                if (c.fd < 0 || c.failed) continue;
                if (c.playing) edit(&c, now);
                if (!c.connecting) flush(&c);
                bool write = c.connecting || !c.out.empty();
                bool read = !c.connecting && c.reads;
                fds.push_back(pollfd{c.fd, (short)((read ? POLLIN : 0) | (write ? POLLOUT : 0)), 0});
            }
            int wait = (int)std::max<int64_t>(0, (nextTick - nowMicros()) / 1000);
            poll(fds.data(), fds.size(), std::min(wait, 5));
            now = nowMicros();
            size_t k = 0;
            for (LoadClient& c : clients) {
                if (c.fd < 0 || c.failed) continue;
                const pollfd& f = fds[k++];
                if (c.connecting) {
                    if (!(f.revents & (POLLOUT | POLLERR | POLLHUP))) continue;
                    int err = 0;
                    socklen_t len = sizeof err;
                    getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &err, &len);
                    c.connecting = false;
                    if (err) {
                        snprintf(c.reason, sizeof c.reason, "connect: %s", strerror(err));
                        c.failed = true;
                    }
                    else identify(&c);
                    continue;
                }
                if (c.reads) receive(&c, now, s);
            }
        }
    };

    // The walkers join and start playing.
    for (int i = 0; i < walkers; i++) {
        LoadClient& c = clients[(size_t)i];
        c.fd = connectLoopback(port);
        c.joinStart = nowMicros();
        c.connecting = true;
    }
    pump(nowMicros() + 30000000, [](std::vector<LoadClient>& cs) {
        for (LoadClient& c : cs)
            if (c.walker && !c.playing) return false;
        return true;
    }, &stats);
    pump(nowMicros() + 2000000, nullptr, &stats);
    for (LoadClient& c : clients) c.longestGap = 0;

    // The storm: everyone else at once.
    int64_t stormStart = nowMicros();
    for (int i = walkers; i < total; i++) {
        LoadClient& c = clients[(size_t)i];
        c.fd = connectLoopback(port);
        c.joinStart = nowMicros();
        if (c.fd < 0) c.failed = true;
        else c.connecting = true;
    }
    pump(nowMicros() + 60000000, [](std::vector<LoadClient>& cs) {
        for (LoadClient& c : cs)
            if (c.reads && !c.playing && !c.failed) return false;
        return true;
    }, &stats);
    int64_t stormEnd = nowMicros();

    // Everyone plays; the steady figures.
    uint64_t bytesBefore = 0;
    for (LoadClient& c : clients) bytesBefore += c.bytesIn;
    double cpuBefore = cpuSeconds(pid);
    int64_t steadyStart = nowMicros();
    pump(steadyStart + (int64_t)seconds * 1000000, nullptr, &steadyStats);
    double steadySeconds = (double)(nowMicros() - steadyStart) / 1e6;
    double cpu = (cpuSeconds(pid) - cpuBefore) / steadySeconds * 100.0;
    long rss = residentKilobytes(pid);
    uint64_t bytesAfter = 0;
    int playing = 0, failed = 0;
    int64_t longestGap = 0;
    for (LoadClient& c : clients) {
        bytesAfter += c.bytesIn;
        playing += c.playing && !c.failed && c.reads;
        failed += c.failed;
        if (c.walker) longestGap = std::max(longestGap, c.longestGap);
    }

    close(control[1]);
    int64_t serverFigures[3] = {0, 0, 0};
    if (read(report[0], serverFigures, sizeof serverFigures) != sizeof serverFigures)
        fprintf(stderr, "no figures from the server\n");
    int status = 0;
    waitpid(pid, &status, 0);
    for (LoadClient& c : clients)
        if (c.fd >= 0) close(c.fd);
    unlink(levelPath.c_str());
    rmdir(dir);

    int64_t slowestJoin = 0;
    for (LoadClient& c : clients)
        if (!c.walker && c.joined) slowestJoin = std::max(slowestJoin, c.joined - c.joinStart);
    std::string firstReason;
    for (LoadClient& c : clients)
        if (c.failed && firstReason.empty()) firstReason = c.reason;

    if (silent) printf("joiners identify and never read: only the %d walkers count as playing\n", walkers);
    printf("players joined and playing           %d of %d (%d failed%s%s)\n", playing, total, failed,
           firstReason.empty() ? "" : ", first reason: ", firstReason.c_str());
    printf("storm: all %d in after               %.0f ms (slowest join %.0f ms)\n", joiners,
           (double)(stormEnd - stormStart) / 1000.0, (double)slowestJoin / 1000.0);
    printf("longest gap between relayed moves    %.1f ms (walkers, storm and play)\n", (double)longestGap / 1000.0);
    printf("server: longest tick                 %.1f ms (%lld of %lld ticks over 50 ms)\n",
           (double)serverFigures[0] / 1000.0, (long long)serverFigures[1], (long long)serverFigures[2]);
    printf("set-block round trip, walkers        median %.1f ms, p99 %.1f ms (%zu edits, storm included)\n",
           percentile(stats.latencies, 0.5), percentile(stats.latencies, 0.99), stats.latencies.size());
    printf("set-block round trip, %d players    median %.1f ms, p99 %.1f ms (%zu edits)\n", total,
           percentile(steadyStats.latencies, 0.5), percentile(steadyStats.latencies, 0.99),
           steadyStats.latencies.size());
    printf("server at %d players: CPU            %.1f %% of one core, resident %.1f MB\n", total, cpu,
           (double)rss / 1024.0);
    printf("bytes per client per second          %.0f\n",
           (double)(bytesAfter - bytesBefore) / steadySeconds / (double)total);
    return 0;
}
