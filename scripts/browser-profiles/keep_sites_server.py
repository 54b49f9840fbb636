#!/usr/bin/env python3
"""The page server of scripts/keep-sites: serves the working folder on 127.0.0.1 and logs each
request with the host it was sent to and the cookies it carried.

    keep_sites_server.py PORT       (from the folder that holds set.html and check.html)

/set.html comes with a cookie from the server for the host it was asked of; /report answers
204, so that check.html can report what it read in the request's query.
"""

import http.server
import sys


def request_line(host, path, cookie):
    """The log line of one request, as keep-sites greps it."""
    return "request host=%s path=%s cookie=%s" % (host.split(":")[0], path, cookie)


class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        if self.path.startswith("/set.html"):
            host = self.headers.get("Host", "").split(":")[0]
            self.send_header("Set-Cookie", "server_cookie=" + host + "; Max-Age=31536000; Path=/; HttpOnly")
        self.send_header("Cache-Control", self.cache_control())
        super().end_headers()

    def cache_control(self):
        """What the browser may keep of the answer: nothing."""
        return "no-store"

    def do_GET(self):
        if self.path.startswith("/report"):
            self.send_response(204)
            self.end_headers()
        else:
            super().do_GET()

    def log_message(self, fmt, *args):
        print(request_line(self.headers.get("Host", ""), self.path, self.headers.get("Cookie", "")), flush=True)


def main(argv=None):
    args = sys.argv[1:] if argv is None else argv
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    http.server.ThreadingHTTPServer(("127.0.0.1", int(args[0])), Handler).serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
