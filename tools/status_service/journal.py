"""The request journal: every request a host made and what it was
answered, and every change to the faults, newest kept, in the database.

An entry is written when its request is in and rewritten when its exchange
ends, each time with a new revision, so that a reader asks only for what
changed since the revision it has."""

import base64
import json
import secrets
import sqlite3
import time

from .forms import printable

KEPT = 1000


class Journal:
    def __init__(self, database, kept=KEPT):
        self._lock = database.lock
        self._db = database.db
        self._kept = kept
        with self._lock, self._db:
            self._db.execute("CREATE TABLE IF NOT EXISTS journal ("
                             "id INTEGER PRIMARY KEY AUTOINCREMENT, revision INTEGER NOT NULL, "
                             "entry TEXT NOT NULL, body BLOB)")
            self._db.execute("CREATE INDEX IF NOT EXISTS journal_revision ON journal (revision)")
            self._revision = self._db.execute("SELECT COALESCE(MAX(revision), 0) FROM journal").fetchone()[0]
        # Changes when the journal is cleared, so that a reader starts over.
        self.generation = secrets.token_hex(4)

    def _next(self):
        self._revision += 1
        return self._revision

    def add(self, entry, body=None):
        """Keeps a new entry; its id, or None when the database would not
        take it (a busy database never fails the exchange itself)."""
        entry = dict(entry, time=entry.get("time", time.time()))
        try:
            with self._lock, self._db:
                cursor = self._db.execute("INSERT INTO journal (revision, entry, body) VALUES (?, ?, ?)",
                                          (self._next(), json.dumps(entry), body))
                self._db.execute("DELETE FROM journal WHERE id <= ?", (cursor.lastrowid - self._kept,))
                return cursor.lastrowid
        except sqlite3.Error:
            return None

    def update(self, entry_id, **changes):
        if entry_id is None:
            return
        try:
            with self._lock, self._db:
                row = self._db.execute("SELECT entry FROM journal WHERE id = ?", (entry_id,)).fetchone()
                if row is None:
                    return
                entry = dict(json.loads(row[0]), **changes)
                self._db.execute("UPDATE journal SET revision = ?, entry = ? WHERE id = ?",
                                 (self._next(), json.dumps(entry), entry_id))
        except sqlite3.Error:
            pass

    def note(self, text):
        """A change made to the service, in the journal among the requests."""
        return self.add({"kind": "control", "note": text})

    def clear(self):
        with self._lock, self._db:
            self._db.execute("DELETE FROM journal")
            self.generation = secrets.token_hex(4)

    def since(self, revision):
        """(generation, latest revision, entries changed after `revision`,
        newest first)."""
        with self._lock:
            rows = self._db.execute("SELECT id, revision, entry, body FROM journal WHERE revision > ? "
                                    "ORDER BY id DESC", (revision,)).fetchall()
            return self.generation, self._revision, [self._shown(*row) for row in rows]

    @staticmethod
    def _shown(entry_id, revision, entry, body):
        shown = dict(json.loads(entry), id=entry_id, revision=revision)
        if body is not None:
            shown["body"] = {"length": len(body), "text": printable(body),
                             "base64": base64.b64encode(body).decode("ascii")}
        return shown
