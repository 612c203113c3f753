-- Roles for a lab's shared journal. Run once as the journal's owner, after the owner has opened
-- the journal once (that creates its tables):  psql -d journal -f journal-roles.sql
-- Benches may add and read verifications, set their details and move their registry state; they
-- may not delete an entry, change its record or protocol, or change the tables.
CREATE ROLE journal_bench NOLOGIN;
GRANT USAGE ON SCHEMA public TO journal_bench;
GRANT SELECT ON journal_schema TO journal_bench;
GRANT SELECT, INSERT ON entries TO journal_bench;
GRANT UPDATE (metrologist, owner, sticker, registry_state, upload_file, upload_date)
  ON entries TO journal_bench;
GRANT SELECT, INSERT, UPDATE ON latest_verifications TO journal_bench;
-- One login per bench, a member of the role; its password is set with psql's \password and
-- kept on the bench in ~/.pgpass (mode 0600), never in the program's settings:
--   CREATE ROLE bench1 LOGIN IN ROLE journal_bench;
