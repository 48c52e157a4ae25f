#pragma once
// UDP ports for the tests' sockets and fakes that no other socket is handed meanwhile: outside
// the kernel's automatic range, each claimed by one test process until it ends.

// A port free on `ip` (and on every address), this process's own from now on.
int reserve_udp_port(const char *ip = "127.0.0.1");
