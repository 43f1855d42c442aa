"""status-service: a local status web service for testing the library's
hosts against. Python's standard library only."""

VERSION = "1.0.0"

# The name the library posts to, on port 80.
SERVICE_HOST = "status.norrik.example"
