-- Roles for a lab's shared journal. Run once as the journal's owner, after the owner has opened
-- the journal once (that creates its tables):  psql -d journal -f journal-roles.sql
-- Benches may add and read verifications, set their details and move their registry state; they
-- may not delete an entry, change its record or protocol, or change the tables.
-- Run it again after a new version of the programs has brought the tables up to date: it only
-- adds what is missing.
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'journal_bench') THEN
    CREATE ROLE journal_bench NOLOGIN;
  END IF;
END $$;
GRANT USAGE ON SCHEMA public TO journal_bench;
GRANT SELECT ON journal_schema TO journal_bench;
GRANT SELECT, INSERT ON entries TO journal_bench;
GRANT UPDATE (metrologist, owner, sticker, registry_state, upload_file, upload_date, upload_id)
  ON entries TO journal_bench;
GRANT SELECT, INSERT, UPDATE ON latest_verifications TO journal_bench;
-- Each upload file a bench writes, with the entries it carries; its state moves from recorded to
-- written, confirmed or withdrawn, and nothing of it is ever deleted.
GRANT SELECT, INSERT ON uploads TO journal_bench;
GRANT UPDATE (state) ON uploads TO journal_bench;
GRANT SELECT, INSERT ON upload_entries TO journal_bench;
-- One login per bench, a member of the role; its password is set with psql's \password and
-- kept on the bench in ~/.pgpass (mode 0600), never in the program's settings:
--   CREATE ROLE bench1 LOGIN IN ROLE journal_bench;
