<?xml version="1.0" encoding="UTF-8"?>
<!--
  DATAFIELDSMIGRATE: brings the INPUT element of a data file written by an older
  release up to the current set of fields.

  The stylesheet is applied to the record's document and migrates the
  document's INPUT element (the document element itself, or its first INPUT
  child); the version of the VPP output kept in OUTPUT is read from the same
  document. The result is a `temp` element whose children replace the children
  of INPUT.

  The program passes the text of the VPP output's version as the parameter
  vppversion, which spares a search of the whole document; run on its own the
  stylesheet finds that text itself.

  Fields of INPUT are looked up by name through the key "field", built once,
  rather than by searching INPUT's children for every name, and the result is
  written directly (attribute values computed in place, no named templates
  with result-tree parameters): this runs for every older file that is opened.

  Whitespace-only text nodes of this stylesheet may be dropped when it is read
  from the catalogue: every literal blank or line feed is written inside an
  XPath string instead.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:set="http://exslt.org/sets" exclude-result-prefixes="set">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <!-- The text of the first rav_xml_datafile/version of the document (the
       VPP output kept with the file); empty when there is none. -->
  <xsl:param name="vppversion" select="string(//rav_xml_datafile/version)"/>

  <!-- The fields of the migrated INPUT by name. -->
  <xsl:key name="field" match="/INPUT/FIELD | /*[not(self::INPUT)]/INPUT[1]/FIELD" use="@fieldname"/>

  <!-- Year of the VPP output kept with the file: the first four characters of
       its version, 0 when the file carries none. -->
  <xsl:variable name="vppyear" select="number(concat('0', substring($vppversion, 1, 4)))"/>

  <!-- Without VPP output, or with one newer than 2025, the legacy rig, comment
       and address fields are left out. -->
  <xsl:variable name="dropLegacy" select="$vppyear &gt; 2025 or $vppyear = 0"/>

  <xsl:template match="/">
    <xsl:apply-templates select="(/INPUT | /*/INPUT)[1]"/>
  </xsl:template>

  <xsl:template match="INPUT">
    <temp>
      <!-- 1. the fields that are kept: every FIELD but those named below, which
           are found through the key (a few lookups) instead of testing the
           name of every FIELD; MFRL and BoomFrl are always written anew -->
      <xsl:variable name="dropped"
                    select="key('field', 'MFRL') | key('field', 'BoomFrl')
                            | (key('field', 'FSP') | key('field', 'JMP') | key('field', 'PowerWinch')
                               | key('field', 'FSTA') | key('field', 'IB') | key('field', 'IC')
                               | key('field', 'INF') | key('field', 'MastFoot')
                               | key('field', 'Comment1') | key('field', 'Comment2')
                               | key('field', 'Comment3') | key('field', 'Comment4')
                               | key('field', 'Address1') | key('field', 'Address2')
                               | key('field', 'Address3') | key('field', 'Address'))[$dropLegacy]"/>
      <xsl:copy-of select="set:difference(FIELD, $dropped)"/>

      <!-- Fields the incoming INPUT does not have are written with the marker
           _new_="1", so that the editor can point them out. A field left out
           above counts as present. -->

      <!-- 2. Address from the three address lines of older files -->
      <xsl:variable name="address" select="key('field', 'Address')"/>
      <xsl:choose>
        <xsl:when test="not($address) and count(key('field', 'Address1')) = 1">
          <!-- each non-empty line followed by a line feed -->
          <xsl:variable name="a1" select="string(key('field', 'Address1')/@value)"/>
          <xsl:variable name="a2" select="string(key('field', 'Address2')/@value)"/>
          <xsl:variable name="a3" select="string(key('field', 'Address3')/@value)"/>
          <FIELD fieldname="Address"
                 value="{concat(substring(concat($a1, '&#10;'), 1, string-length($a1) + number($a1 != '')),
                                substring(concat($a2, '&#10;'), 1, string-length($a2) + number($a2 != '')),
                                substring(concat($a3, '&#10;'), 1, string-length($a3) + number($a3 != '')))}"
                 _new_="1"/>
        </xsl:when>
        <xsl:otherwise>
          <xsl:copy-of select="$address"/>
        </xsl:otherwise>
      </xsl:choose>

      <!-- 3. the club was kept as the third address line -->
      <xsl:if test="not(key('field', 'Club'))">
        <FIELD fieldname="Club" value="{key('field', 'Address3')/@value}" _new_="1"/>
      </xsl:if>

      <!-- 4. super yachts: Jumpers is the inverse of the old JMP flag -->
      <xsl:if test="not(key('field', 'Jumpers')) and starts-with(key('field', 'Override')/@value, 'SY')">
        <xsl:variable name="jmp" select="number(key('field', 'JMP')/@value)"/>
        <FIELD fieldname="Jumpers">
          <xsl:attribute name="value">
            <xsl:choose>
              <xsl:when test="$jmp = 0">1</xsl:when>
              <xsl:when test="$jmp = 1">0</xsl:when>
            </xsl:choose>
          </xsl:attribute>
          <xsl:attribute name="_new_">1</xsl:attribute>
        </FIELD>
      </xsl:if>

      <!-- 5. forestay section from FSP; a plain field, not marked as new -->
      <xsl:if test="not(key('field', 'FSD'))">
        <xsl:variable name="fspText" select="string(key('field', 'FSP')/@value)"/>
        <xsl:variable name="fsp" select="number($fspText)"/>
        <FIELD fieldname="FSD">
          <xsl:attribute name="value">
            <xsl:choose>
              <xsl:when test="$fsp &lt;= 0">
                <xsl:value-of select="$fspText"/>
              </xsl:when>
              <xsl:when test="$fsp &gt; 0">
                <xsl:value-of select="$fsp * 0.5"/>
              </xsl:when>
            </xsl:choose>
          </xsl:attribute>
        </FIELD>
      </xsl:if>

      <!-- 6. MFRL takes over the boom furling flag -->
      <FIELD fieldname="MFRL">
        <xsl:attribute name="value">
          <xsl:choose>
            <xsl:when test="number(key('field', 'BoomFrl')/@value) = 1">2</xsl:when>
            <xsl:otherwise>
              <xsl:value-of select="key('field', 'MFRL')/@value"/>
            </xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </FIELD>

      <!-- 7. rig fields added since -->
      <xsl:if test="not(key('field', 'PowerWinch'))">
        <FIELD fieldname="PowerWinch" value="0" _new_="1"/>
      </xsl:if>
      <xsl:if test="not(key('field', 'LentRig'))">
        <FIELD fieldname="LentRig" value="0" _new_="1"/>
      </xsl:if>
      <xsl:if test="not(key('field', 'FiberRig'))">
        <FIELD fieldname="FiberRig" value="0" _new_="1"/>
      </xsl:if>
      <xsl:if test="not(key('field', 'NOBS'))">
        <FIELD fieldname="NOBS" value="0" _new_="1"/>
      </xsl:if>
      <xsl:if test="not(key('field', 'LightStn'))">
        <FIELD fieldname="LightStn" value="0" _new_="1"/>
      </xsl:if>
      <xsl:if test="not(key('field', 'ArtSprit'))">
        <FIELD fieldname="ArtSprit" value="0" _new_="1"/>
      </xsl:if>
      <xsl:if test="not(key('field', 'RotMast'))">
        <FIELD fieldname="RotMast" value="0" _new_="1"/>
      </xsl:if>
      <xsl:if test="not(key('field', 'MastFoot'))">
        <FIELD fieldname="MastFoot" value="0" _new_="1"/>
      </xsl:if>
      <xsl:if test="not(key('field', 'SY_Winch_SP_LS'))">
        <FIELD fieldname="SY_Winch_SP_LS" value="{key('field', 'SY_Winch_SH_LS')/@value}" _new_="1"/>
      </xsl:if>

      <!-- 8. the tables as they are; the inventory has its own migration -->
      <xsl:copy-of select="SAILS"/>
      <xsl:copy-of select="INVENTORY"/>
      <xsl:copy-of select="JCLASS"/>

      <!-- 9. performance features, from the legacy rig fields when the file has none -->
      <xsl:choose>
        <xsl:when test="performancefeatures">
          <xsl:copy-of select="performancefeatures"/>
        </xsl:when>
        <xsl:otherwise>
          <xsl:call-template name="legacy-features"/>
        </xsl:otherwise>
      </xsl:choose>
    </temp>
  </xsl:template>

  <!-- The feature selection from the legacy rig fields; the context is INPUT as
       it came in (before any field was left out). An option that is empty or
       -1 selects nothing.
       FSTA: 0 aft, 1 forward, 2 fixed, 3 aft and forward adjustable.
       PowerWinch: 0 no, 1 rig and sails, 2 rig, 3 sails.
       INF: 0 adjustable, 1 fixed, 2 none fitted. -->
  <xsl:template name="legacy-features">
    <xsl:variable name="powerWinch" select="number(key('field', 'PowerWinch')/@value)"/>
    <xsl:variable name="nmprig" select="number($powerWinch = 1 or $powerWinch = 2)"/>
    <xsl:variable name="nmpsails" select="number($powerWinch = 1 or $powerWinch = 3)"/>
    <xsl:variable name="fsta" select="number(key('field', 'FSTA')/@value)"/>
    <!-- NOBS, where a missing or unreadable value counts 0 -->
    <xsl:variable name="nobs" select="sum(key('field', 'NOBS')[1][number(@value) = number(@value)]/@value)"/>
    <xsl:variable name="ib" select="number(key('field', 'IB')/@value)"/>
    <xsl:variable name="ic" select="number(key('field', 'IC')/@value)"/>
    <xsl:variable name="inf" select="number(key('field', 'INF')/@value)"/>
    <xsl:variable name="mastFoot" select="number(key('field', 'MastFoot')/@value)"/>

    <performancefeatures>
      <feature name="pfBackstay">
        <xsl:attribute name="option">
          <xsl:choose>
            <xsl:when test="$fsta = 2 or $fsta = 1">
              <xsl:value-of select="1 - $nobs"/>
            </xsl:when>
            <xsl:when test="$fsta = 0 or $fsta = 3">
              <xsl:value-of select="2 + $nmprig"/>
            </xsl:when>
            <xsl:otherwise>-1</xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </feature>
      <feature name="pfForestay">
        <xsl:attribute name="option">
          <xsl:choose>
            <xsl:when test="$fsta = 2 or $fsta = 0">0</xsl:when>
            <xsl:when test="$fsta = 1 or $fsta = 3">
              <xsl:value-of select="2 + $nmprig"/>
            </xsl:when>
            <xsl:otherwise>-1</xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </feature>
      <feature name="pfRunning_backstays">
        <xsl:attribute name="option">
          <xsl:choose>
            <xsl:when test="$ib = 0">0</xsl:when>
            <xsl:when test="$ib &gt; 0">
              <xsl:value-of select="1 + $nmprig"/>
            </xsl:when>
            <xsl:otherwise>-1</xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </feature>
      <feature name="pfCheckstays">
        <xsl:attribute name="option">
          <xsl:choose>
            <xsl:when test="$ic = 0">0</xsl:when>
            <xsl:when test="$ib &gt; 1 or $ic &gt; 0">
              <xsl:value-of select="1 + $nmprig"/>
            </xsl:when>
            <xsl:otherwise>-1</xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </feature>
      <feature name="pfInner_forestay">
        <xsl:attribute name="option">
          <xsl:choose>
            <xsl:when test="$inf = 1">1</xsl:when>
            <xsl:when test="$inf = 2">0</xsl:when>
            <xsl:when test="$inf = 0">
              <xsl:value-of select="2 + $nmprig"/>
            </xsl:when>
            <xsl:otherwise>-1</xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </feature>
      <feature name="pfBase_of_mast">
        <xsl:attribute name="option">
          <xsl:choose>
            <xsl:when test="$mastFoot = 1">
              <xsl:value-of select="1 + $nmprig"/>
            </xsl:when>
            <xsl:when test="$mastFoot = 0">0</xsl:when>
          </xsl:choose>
        </xsl:attribute>
      </feature>
      <feature name="pfNMP_halyards" option="{$nmprig}"/>
      <feature name="pfNMP_sheets" option="{$nmpsails}"/>
      <feature name="pfNMP_boomvang" option="0"/>
      <feature name="pfNMP_outhaul" option="0"/>
      <feature name="pfNMP_mainsail_cunningham" option="0"/>
      <feature name="pfNMP_headsail_cunningham" option="0"/>
      <feature name="pfNMP_main_traveller" option="0"/>
      <feature name="pfSpinnaker_retriever" option="0"/>
      <feature name="pfNMP_tack_line" option="0"/>
      <feature name="pfNMP_jib_track" option="0"/>
    </performancefeatures>
  </xsl:template>
</xsl:stylesheet>
