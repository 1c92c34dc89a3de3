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
  rather than by searching INPUT's children for every name.

  Whitespace-only text nodes of this stylesheet may be dropped when it is read
  from the catalogue: every literal blank or line feed is written inside an
  XPath string instead.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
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
  <xsl:variable name="legacyFields"
                select="',FSP,JMP,PowerWinch,FSTA,IB,IC,INF,MastFoot,Comment1,Comment2,Comment3,Comment4,Address1,Address2,Address3,Address,'"/>

  <xsl:template match="/">
    <xsl:apply-templates select="(/INPUT | /*/INPUT)[1]"/>
  </xsl:template>

  <xsl:template match="INPUT">
    <temp>
      <!-- 1. the fields that are kept -->
      <xsl:choose>
        <xsl:when test="$dropLegacy">
          <xsl:copy-of select="FIELD[not(@fieldname = 'MFRL' or @fieldname = 'BoomFrl'
                                         or contains($legacyFields, concat(',', @fieldname, ',')))]"/>
        </xsl:when>
        <xsl:otherwise>
          <xsl:copy-of select="FIELD[not(@fieldname = 'MFRL' or @fieldname = 'BoomFrl')]"/>
        </xsl:otherwise>
      </xsl:choose>

      <!-- 2. Address from the three address lines of older files -->
      <xsl:variable name="address" select="key('field', 'Address')"/>
      <xsl:choose>
        <xsl:when test="count(key('field', 'Address1')) = 1 and not($address)">
          <xsl:call-template name="new-field">
            <xsl:with-param name="name" select="'Address'"/>
            <xsl:with-param name="value">
              <xsl:call-template name="address-line">
                <xsl:with-param name="text" select="string(key('field', 'Address1')/@value)"/>
              </xsl:call-template>
              <xsl:call-template name="address-line">
                <xsl:with-param name="text" select="string(key('field', 'Address2')/@value)"/>
              </xsl:call-template>
              <xsl:call-template name="address-line">
                <xsl:with-param name="text" select="string(key('field', 'Address3')/@value)"/>
              </xsl:call-template>
            </xsl:with-param>
          </xsl:call-template>
        </xsl:when>
        <xsl:otherwise>
          <xsl:copy-of select="$address"/>
        </xsl:otherwise>
      </xsl:choose>

      <!-- 3. the club was kept as the third address line -->
      <xsl:call-template name="new-field">
        <xsl:with-param name="name" select="'Club'"/>
        <xsl:with-param name="value" select="string(key('field', 'Address3')/@value)"/>
      </xsl:call-template>

      <!-- 4. super yachts: Jumpers is the inverse of the old JMP flag -->
      <xsl:if test="starts-with(key('field', 'Override')/@value, 'SY')">
        <xsl:variable name="jmp" select="number(key('field', 'JMP')/@value)"/>
        <xsl:call-template name="new-field">
          <xsl:with-param name="name" select="'Jumpers'"/>
          <xsl:with-param name="value">
            <xsl:choose>
              <xsl:when test="$jmp = 0">1</xsl:when>
              <xsl:when test="$jmp = 1">0</xsl:when>
            </xsl:choose>
          </xsl:with-param>
        </xsl:call-template>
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
      <xsl:call-template name="new-field">
        <xsl:with-param name="name" select="'PowerWinch'"/>
      </xsl:call-template>
      <xsl:call-template name="new-field">
        <xsl:with-param name="name" select="'LentRig'"/>
      </xsl:call-template>
      <xsl:call-template name="new-field">
        <xsl:with-param name="name" select="'FiberRig'"/>
      </xsl:call-template>
      <xsl:call-template name="new-field">
        <xsl:with-param name="name" select="'NOBS'"/>
      </xsl:call-template>
      <xsl:call-template name="new-field">
        <xsl:with-param name="name" select="'LightStn'"/>
      </xsl:call-template>
      <xsl:call-template name="new-field">
        <xsl:with-param name="name" select="'ArtSprit'"/>
      </xsl:call-template>
      <xsl:call-template name="new-field">
        <xsl:with-param name="name" select="'RotMast'"/>
      </xsl:call-template>
      <xsl:call-template name="new-field">
        <xsl:with-param name="name" select="'MastFoot'"/>
      </xsl:call-template>
      <xsl:call-template name="new-field">
        <xsl:with-param name="name" select="'SY_Winch_SP_LS'"/>
        <xsl:with-param name="value" select="string(key('field', 'SY_Winch_SH_LS')/@value)"/>
      </xsl:call-template>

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

  <!-- A field the incoming INPUT does not have, marked with _new_ so that the
       editor can point it out. A field left out above counts as present. -->
  <xsl:template name="new-field">
    <xsl:param name="name"/>
    <xsl:param name="value" select="'0'"/>
    <xsl:if test="not(key('field', $name))">
      <FIELD fieldname="{$name}" value="{$value}" _new_="1"/>
    </xsl:if>
  </xsl:template>

  <!-- One address line followed by a line feed; nothing for an empty line. -->
  <xsl:template name="address-line">
    <xsl:param name="text"/>
    <xsl:if test="$text != ''">
      <xsl:value-of select="concat($text, '&#10;')"/>
    </xsl:if>
  </xsl:template>

  <!-- The feature selection from the legacy rig fields; the context is INPUT as
       it came in (before any field was left out).
       FSTA: 0 aft, 1 forward, 2 fixed, 3 aft and forward adjustable.
       PowerWinch: 0 no, 1 rig and sails, 2 rig, 3 sails.
       INF: 0 adjustable, 1 fixed, 2 none fitted. -->
  <xsl:template name="legacy-features">
    <xsl:variable name="powerWinch" select="number(key('field', 'PowerWinch')/@value)"/>
    <xsl:variable name="nmprig" select="number($powerWinch = 1 or $powerWinch = 2)"/>
    <xsl:variable name="nmpsails" select="number($powerWinch = 1 or $powerWinch = 3)"/>
    <xsl:variable name="fsta" select="number(key('field', 'FSTA')/@value)"/>
    <xsl:variable name="nobsValue" select="number(key('field', 'NOBS')/@value)"/>
    <xsl:variable name="nobs">
      <xsl:choose>
        <xsl:when test="$nobsValue = $nobsValue">
          <xsl:value-of select="$nobsValue"/>
        </xsl:when>
        <xsl:otherwise>0</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="ib" select="number(key('field', 'IB')/@value)"/>
    <xsl:variable name="ic" select="number(key('field', 'IC')/@value)"/>
    <xsl:variable name="inf" select="number(key('field', 'INF')/@value)"/>
    <xsl:variable name="mastFoot" select="number(key('field', 'MastFoot')/@value)"/>

    <performancefeatures>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfBackstay'"/>
        <xsl:with-param name="option">
          <xsl:choose>
            <xsl:when test="$fsta = 2 or $fsta = 1">
              <xsl:value-of select="1 - $nobs"/>
            </xsl:when>
            <xsl:when test="$fsta = 0 or $fsta = 3">
              <xsl:value-of select="2 + $nmprig"/>
            </xsl:when>
            <xsl:otherwise>-1</xsl:otherwise>
          </xsl:choose>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfForestay'"/>
        <xsl:with-param name="option">
          <xsl:choose>
            <xsl:when test="$fsta = 2 or $fsta = 0">0</xsl:when>
            <xsl:when test="$fsta = 1 or $fsta = 3">
              <xsl:value-of select="2 + $nmprig"/>
            </xsl:when>
            <xsl:otherwise>-1</xsl:otherwise>
          </xsl:choose>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfRunning_backstays'"/>
        <xsl:with-param name="option">
          <xsl:choose>
            <xsl:when test="$ib = 0">0</xsl:when>
            <xsl:when test="$ib &gt; 0">
              <xsl:value-of select="1 + $nmprig"/>
            </xsl:when>
            <xsl:otherwise>-1</xsl:otherwise>
          </xsl:choose>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfCheckstays'"/>
        <xsl:with-param name="option">
          <xsl:choose>
            <xsl:when test="$ic = 0">0</xsl:when>
            <xsl:when test="$ib &gt; 1 or $ic &gt; 0">
              <xsl:value-of select="1 + $nmprig"/>
            </xsl:when>
            <xsl:otherwise>-1</xsl:otherwise>
          </xsl:choose>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfInner_forestay'"/>
        <xsl:with-param name="option">
          <xsl:choose>
            <xsl:when test="$inf = 1">1</xsl:when>
            <xsl:when test="$inf = 2">0</xsl:when>
            <xsl:when test="$inf = 0">
              <xsl:value-of select="2 + $nmprig"/>
            </xsl:when>
            <xsl:otherwise>-1</xsl:otherwise>
          </xsl:choose>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfBase_of_mast'"/>
        <xsl:with-param name="option">
          <xsl:choose>
            <xsl:when test="$mastFoot = 1">
              <xsl:value-of select="1 + $nmprig"/>
            </xsl:when>
            <xsl:when test="$mastFoot = 0">0</xsl:when>
          </xsl:choose>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfNMP_halyards'"/>
        <xsl:with-param name="option" select="$nmprig"/>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfNMP_sheets'"/>
        <xsl:with-param name="option" select="$nmpsails"/>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfNMP_boomvang'"/>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfNMP_outhaul'"/>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfNMP_mainsail_cunningham'"/>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfNMP_headsail_cunningham'"/>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfNMP_main_traveller'"/>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfSpinnaker_retriever'"/>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfNMP_tack_line'"/>
      </xsl:call-template>
      <xsl:call-template name="feature">
        <xsl:with-param name="name" select="'pfNMP_jib_track'"/>
      </xsl:call-template>
    </performancefeatures>
  </xsl:template>

  <!-- One feature of the selection; an empty option or -1 means none selected. -->
  <xsl:template name="feature">
    <xsl:param name="name"/>
    <xsl:param name="option" select="0"/>
    <feature name="{$name}" option="{$option}"/>
  </xsl:template>
</xsl:stylesheet>
