#pragma once

#include <string>

// Where a database name says its server is, read the way Firebird 3's client reads it. The server
// prefix is the text up to and including the separator after the server; the rest of the name is
// the database's path (or alias) on that server:
//
//   srv01:C:\Daten\kunde.gdb     "srv01:"           a second colon follows the first
//   srv01:/data/kunde.fdb        "srv01:"           a server longer than one character, a path
//   "/..." srv01/3051:kunden            "srv01/3051:"      a server with its port, whatever follows
//   [::1]:/data/kunde.fdb        "[::1]:"           an IPv6 address, also with "/port" after "]"
//   inet://srv01//data/k.fdb     "inet://srv01/"    also "inet://srv01:3051/"; inet4, inet6, wnet
//   xnet://kunden                "xnet://"          the local protocol, no server
//
// A drive letter alone ("C:\x.gdb", "C:/x.fdb"), "srv01:kunden" and every other name are local:
// their prefix is empty.
std::string ServerPrefixOf(const std::string &name);

// The name of the service manager on a server given as a prefix ("srv01:", "inet://srv01/") or as
// a bare server name ("srv01"); the local service manager for the empty text.
std::string ServiceManagerName(const std::string &server);

// The host a server prefix names, without brackets, port and protocol ("::1" of "[::1]/3051:",
// "srv01" of "inet://srv01:3051/"); empty for the empty prefix and for xnet://.
std::string ServerHostOf(const std::string &serverPrefix);

// The port a server prefix names, as written ("3051" of "srv01/3051:", "[::1]/3051:" and
// "inet://srv01:3051/", "gds_db" of "srv01/gds_db:"); empty where it names none.
std::string ServerPortOf(const std::string &serverPrefix);
