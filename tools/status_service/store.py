"""Accounts and statuses in the service's SQLite database."""

import hashlib
import hmac
import secrets
import sqlite3
import threading
import time

LATEST = 20
HASH_ROUNDS = 2000
DATABASE_WAIT = 1.0  # seconds to wait for a database another writer holds


class Database:
    """One connection shared by every thread, under one lock."""

    def __init__(self, path):
        self.lock = threading.Lock()
        self.db = sqlite3.connect(path, timeout=DATABASE_WAIT, check_same_thread=False)

    def close(self):
        with self.lock:
            self.db.close()


class Store:
    def __init__(self, database):
        self._lock = database.lock
        self._db = database.db
        with self._lock, self._db:
            self._db.execute("CREATE TABLE IF NOT EXISTS users ("
                             "name TEXT PRIMARY KEY, salt BLOB NOT NULL, hash BLOB NOT NULL)")
            self._db.execute("CREATE TABLE IF NOT EXISTS statuses ("
                             "id INTEGER PRIMARY KEY AUTOINCREMENT, user TEXT NOT NULL, "
                             "text TEXT NOT NULL, created REAL NOT NULL)")

    @staticmethod
    def _hash(password, salt):
        return hashlib.pbkdf2_hmac("sha256", password, salt, HASH_ROUNDS)

    def has_users(self):
        with self._lock:
            return self._db.execute("SELECT 1 FROM users LIMIT 1").fetchone() is not None

    def set_user(self, name, password):
        salt = secrets.token_bytes(16)
        with self._lock, self._db:
            self._db.execute("INSERT OR REPLACE INTO users VALUES (?, ?, ?)",
                             (name, salt, self._hash(password.encode("utf-8"), salt)))

    def check(self, name, password):
        with self._lock:
            row = self._db.execute("SELECT salt, hash FROM users WHERE name = ?", (name,)).fetchone()
        return row is not None and hmac.compare_digest(self._hash(password, row[0]), row[1])

    def add_status(self, user, text):
        with self._lock, self._db:
            cursor = self._db.execute("INSERT INTO statuses (user, text, created) VALUES (?, ?, ?)",
                                      (user, text, time.time()))
            return self._db.execute("SELECT id, user, text, created FROM statuses WHERE id = ?",
                                    (cursor.lastrowid,)).fetchone()

    def latest(self):
        with self._lock:
            return self._db.execute("SELECT id, user, text, created FROM statuses "
                                    "ORDER BY id DESC LIMIT ?", (LATEST,)).fetchall()
