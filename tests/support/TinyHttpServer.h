/*
 * Serves a loopback socket from a thread that starts in the constructor and ends in the
 * destructor. The socket is set to listen before the thread starts, so a connection made right
 * after construction waits in the backlog. Serve() takes one connection at a time: it reads the
 * headers, keeps the request line, answers, and only then raises the counter that Requests()
 * reads. UnusedLocalPort() serves the opposite case, a connection that should be refused.
 */
#pragma once
// A one-thread HTTP server on 127.0.0.1 for tests: answers every request
// with the same status and body, then closes the connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

class CTinyHttpServer {
public:
    CTinyHttpServer(int status, std::string body) : m_status(status), m_body(std::move(body))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 makes the kernel pick a free port, so test programs running side by side do not
        // collide; getsockname reads the number back.
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CTinyHttpServer()
    {
        // The thread must have left Serve() before the socket it polls is closed.
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // The request line of the last request ("GET /path HTTP/1.1").
    std::string LastRequestLine() const { return m_lastRequest; }
    int Requests() const { return m_requests.load(); }

private:
    void Serve()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The 20 ms timeout lets the loop look at m_stop again; a plain blocking accept would
            // leave the destructor stuck in join.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::string request;
            char buf[1024];
            // Headers can arrive in several pieces, so reading goes on to the blank line; a
            // request body is not waited for.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, static_cast<size_t>(n));
            }
            m_lastRequest = request.substr(0, request.find("\r\n"));
            const std::string head = "HTTP/1.1 " + std::to_string(m_status) + " X\r\nContent-Length: " +
                                     std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n";
            const std::string answer = head + m_body;
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(fd);
            ++m_requests;
        }
    }

    int m_status;
    std::string m_body;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::string m_lastRequest;
    std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens (bound and released again).
inline int UnusedLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}
